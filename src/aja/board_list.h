// The channels of all boards in the machine, one for each device object of a capture or playout object.
#pragma once

#include <memory>
#include <vector>

#include "aja/locker.h"
#include "props/node.h"

#include <ntv2card.h>

namespace kx {

enum class Direction { Capture, Playout };

struct ListedChannel {
    ChannelName name;
    NTV2DeviceID deviceId = DEVICE_ID_NOTFOUND;
    std::vector<NTV2Channel> boardChannels;  // all that are listed for this board
    std::unique_ptr<CNTV2Card> card;         // open, and the device's own
};

// Board by board, each name once. A board that is not ready is left out. `_root` is the object's property tree.
std::vector<ListedChannel> ListChannels(XMLParse::XMLNodeImpl& _root, Direction _direction);

}  // namespace kx
