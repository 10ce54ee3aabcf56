// Sets up the network and one channel's streams of a KONA IP 2110. The caller holds its device's lock.
//
// A step that the board refuses is logged. S_FALSE says that it was an interface or a stream, and that the steps
// after it were left out. Nothing is undone at a stop.
#pragma once

#include "aja/ip_settings.h"

namespace kx {

// `_format` is the one that the start asks for, if any. `_audioChannels` is the count that it asks for, or 0; it
// becomes that of the channel's audio stream when there is one.
HRESULT SetupReceive2110(CNTV2Card& _card, const Settings2110& _settings, NTV2Channel _channel, NTV2VideoFormat _format,
                         int& _audioChannels);

HRESULT SetupTransmit2110(CNTV2Card& _card, const Settings2110& _settings, NTV2Channel _channel,
                          NTV2VideoFormat _format);

}  // namespace kx
