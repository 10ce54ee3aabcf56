/*
 * Lists a run of neighbouring channels, checks it against a board's frame stores and locks it as a
 * whole.
 */
#include "aja/channel_group.h"

#include <ntv2devicefeatures.h>

namespace kx {

std::vector<NTV2Channel> ChannelGroup::Channels() const {
    std::vector<NTV2Channel> channels;
    for (int channel = first; channel < first + count && channel < NTV2_MAX_NUM_CHANNELS; ++channel) {
        channels.push_back(static_cast<NTV2Channel>(channel));
    }
    return channels;
}

bool ChannelGroup::FitsOn(NTV2DeviceID _model) const {
    return first + count <= NTV2DeviceGetNumFrameStores(_model);
}

ChannelLocks LockChannels(const ChannelName& _device, ChannelGroup _group) {
    ChannelLocks locks;
    for (const NTV2Channel channel : _group.Channels()) {
        locks.push_back(AJALocker::LockChannel(_device.Sibling(channel)));
        // Returning here destroys the locks taken so far, which gives their channels back: when
        // the third of four is held, the first two become free again.
        if (!locks.back()) return {};
    }
    return locks;
}

}  // namespace kx
