// AJALocker keeps the devices of all processes on one desktop from trampling on each other's boards. A lock is a named
// event that is never signalled: it is held while anyone has a handle to it, so it ends with its holder's process.
// Any thread may take, test and give back locks.
#pragma once

#include <string>
#include <string_view>

#include "base/auto_obj.h"
#include "base/handle.h"

#include <ntv2enums.h>

namespace kx {

// A channel is known to other programs by two names, and its lock covers both: the name under which its device is
// listed, and one that always has the channel's number and, from the second board on, the board's index.
struct ChannelName {
    std::wstring deviceName;
    std::wstring boardIdentifier;
    unsigned boardIndex = 0;
    NTV2Channel channel = NTV2_CHANNEL1;

    std::wstring NumberedName() const;
    // A name of the board's own, which from the second board on, as in the channels' locks, has the index after it:
    // two boards may have one identifier text.
    std::wstring WithBoardIndex(const std::wstring& _name) const;
    // A channel of the same board, such as a member of a 4K group. The channel itself keeps its device's name.
    ChannelName Sibling(NTV2Channel _channel) const;
};

enum class LockKind { Channel, FormatOrRate };

enum class FormatLock { Free, OtherKey, SameKey };

// One held lock. It is given back with the last reference.
class AJALocker final : public AutoObjBase {
public:
    static std::wstring GetLockName(std::wstring_view _owner, int _number, LockKind _kind);

    // One channel has one holder. Empty when the channel is held, also by the caller, or the lock cannot be made.
    [[nodiscard]] static CAutoObj<AJALocker> LockChannel(const ChannelName& _name);
    static bool IsChannelLocked(const ChannelName& _name);

    // One board has any number of holders, all with one key: the format, or in multi-format mode its folded frame
    // rate. Empty when the board is held for another key or the lock cannot be made.
    [[nodiscard]] static CAutoObj<AJALocker> LockFormat(std::wstring_view _boardIdentifier, NTV2VideoFormat _format,
                                                        bool _multiformat);
    static FormatLock IsFormatLocked(std::wstring_view _boardIdentifier, NTV2VideoFormat _format, bool _multiformat);

    AJALocker(CSmartHandle _first, CSmartHandle _second) noexcept
        : m_first(std::move(_first)), m_second(std::move(_second)) {}

private:
    ~AJALocker() override;

    CSmartHandle m_first;
    CSmartHandle m_second;
};

}  // namespace kx
