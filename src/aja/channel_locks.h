// The channels of one board that one device holds. They are given back with it. One thread at a time.
#pragma once

#include <map>

#include "aja/locker.h"

namespace kx {

class ChannelLocks {
public:
    explicit ChannelLocks(ChannelName _own) : m_own(std::move(_own)) {}

    // False when someone else holds the channel.
    [[nodiscard]] bool Take(NTV2Channel _channel) {
        if (m_held.contains(_channel)) return true;
        CAutoObj<AJALocker> lock = AJALocker::LockChannel(m_own.Sibling(_channel));
        return lock && m_held.emplace(_channel, std::move(lock)).second;
    }

    void GiveBack(NTV2Channel _channel) noexcept { m_held.erase(_channel); }

    bool Holds(NTV2Channel _channel) const noexcept { return m_held.contains(_channel); }

    bool IsSomeoneElses(NTV2Channel _channel) const {
        return !Holds(_channel) && AJALocker::IsChannelLocked(m_own.Sibling(_channel));
    }

private:
    ChannelName m_own;
    std::map<NTV2Channel, CAutoObj<AJALocker>> m_held;
};

}  // namespace kx
