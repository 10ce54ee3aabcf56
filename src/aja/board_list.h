// The channels of all boards in the machine, one for each device object of a capture or playout object.
#pragma once

#include <memory>
#include <vector>

#include "aja/direction.h"
#include "aja/ip_settings.h"
#include "aja/locker.h"
#include "props/node.h"

#include <ntv2card.h>

namespace kx {

struct ListedChannel {
    ChannelName name;
    NTV2DeviceID deviceId = DEVICE_ID_NOTFOUND;
    std::vector<NTV2Channel> boardChannels;  // all that are listed for this board
    std::unique_ptr<CNTV2Card> card;         // open, and the device's own
    std::optional<Settings2110> ipSettings;  // of a KONA IP 2110 that "aja.ip_config" configures
};

// Board by board, each name once. A board that is not ready is left out. `_root` is the object's property tree.
std::vector<ListedChannel> ListChannels(XMLParse::XMLNodeImpl& _root, Direction _direction);

}  // namespace kx
