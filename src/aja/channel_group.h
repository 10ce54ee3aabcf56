// The neighbouring channels that carry one picture, and the locks that make them one device's own.
#pragma once

#include <vector>

#include "aja/locker.h"

#include <ntv2enums.h>

namespace kx {

constexpr int kQuadrants = 4;

struct ChannelGroup {
    NTV2Channel first = NTV2_CHANNEL1;
    int count = 1;

    std::vector<NTV2Channel> Channels() const;
    // False when it would reach past the board's frame stores.
    bool FitsOn(NTV2DeviceID _model) const;

    bool operator==(const ChannelGroup&) const = default;
};

using ChannelLocks = std::vector<CAutoObj<AJALocker>>;

// All or nothing: empty when any channel of the group is held. `_device` names the device that asks.
[[nodiscard]] ChannelLocks LockChannels(const ChannelName& _device, ChannelGroup _group);

}  // namespace kx
