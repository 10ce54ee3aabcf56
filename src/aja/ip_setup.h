// Sets up the network and one channel's streams of a KONA IP 2110. The caller holds its device's lock.
//
// The network (reference, PTP, modes and both SFPs) is the board's. The first channel to start on it sets it from its
// document; one that starts while others run keeps it as they have it, and warns where its document differs.
// `_changes` then relies on it until the stop. What the start changes goes into `_changes` too, so that a start that
// fails gives it back, its receivers and senders included. A step that the board refuses is logged. S_FALSE says that
// it was an interface or a stream, and that the steps after it were left out. Nothing is undone at a stop.
#pragma once

#include "aja/board_changes.h"
#include "aja/ip_settings.h"

namespace kx {

struct IpStart {
    const BoardChannel& board;
    BoardChanges& changes;
};

// `_format` is the one that the start asks for, if any. `_audioChannels` is the count that it asks for, or 0; it
// becomes that of the channel's audio stream when there is one.
HRESULT SetupReceive2110(const IpStart& _start, const Settings2110& _settings, NTV2VideoFormat _format,
                         int& _audioChannels);

HRESULT SetupTransmit2110(const IpStart& _start, const Settings2110& _settings, NTV2VideoFormat _format);

}  // namespace kx
