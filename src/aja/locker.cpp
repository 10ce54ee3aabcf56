#include "aja/locker.h"

#include "aja/format_maps.h"
#include "base/format.h"
#include "base/lock.h"
#include "log/log.h"

namespace kx {
namespace {

// The number of the event that exists while a board is locked for any key.
constexpr int kAnyKey = 7777;

// A board's two events are made, and closed, one after the other. This keeps a channel of this process that starts
// while another starts or stops from seeing the first without the second.
CSRWLock formatLockOrder;

struct NamedEvent {
    CSmartHandle handle;
    bool existed = false;
};

NamedEvent Create(const std::wstring& _name) {
    const HANDLE handle = CreateEventW(nullptr, FALSE, FALSE, _name.c_str());
    const bool existed = handle && GetLastError() == ERROR_ALREADY_EXISTS;
    return {CSmartHandle(handle), existed};
}

// Not inheritable: a child that the host starts meanwhile would hold the lock for all its life.
CSmartHandle Open(const std::wstring& _name) {
    return CSmartHandle(OpenEventW(SYNCHRONIZE, FALSE, _name.c_str()));
}

std::wstring ChannelEventName(std::wstring_view _owner, NTV2Channel _channel) {
    return AJALocker::GetLockName(_owner, _channel, LockKind::Channel);
}

std::wstring BoardEventName(std::wstring_view _boardIdentifier, int _key) {
    return AJALocker::GetLockName(_boardIdentifier, _key, LockKind::FormatOrRate);
}

CSmartHandle TakeChannelEvent(std::wstring_view _owner, NTV2Channel _channel) {
    NamedEvent event = Create(ChannelEventName(_owner, _channel));
    KX_ASSERT_TEXT(event.handle, "hEvent");
    return event.existed ? CSmartHandle() : std::move(event.handle);
}

int KeyOf(NTV2VideoFormat _format, bool _multiformat) {
    if (_multiformat) return NTV2Format2FrameRate(_format, RateFolding::Folded);
    return _format;
}

CSmartHandle OpenKeyEvent(std::wstring_view _boardIdentifier, int _key, bool _multiformat) {
    CSmartHandle event = Open(BoardEventName(_boardIdentifier, _key));
    KX_LOG(kLogTrace, L"LockFormat - _cbsName:%ws, nFormatOrRateToLock:%d, _bMultiformat:%d, hFormat:%08X\n",
           std::wstring(_boardIdentifier).c_str(), _key, _multiformat, HandleToULong(event.Get()));
    return event;
}

CSmartHandle CreateKeyEvent(std::wstring_view _boardIdentifier, int _key) {
    NamedEvent event = Create(BoardEventName(_boardIdentifier, _key));
    KX_ASSERT_TEXT(event.handle && !event.existed, "hFormat && GetLastError() != 183L");
    return std::move(event.handle);
}

std::wstring NameWithChannel(std::wstring_view _boardIdentifier, NTV2Channel _channel) {
    return Format(L"AJA %ws Ch %d", _boardIdentifier, _channel + 1);
}

}  // namespace

std::wstring ChannelName::NumberedName() const {
    return WithBoardIndex(NameWithChannel(boardIdentifier, channel));
}

std::wstring ChannelName::WithBoardIndex(const std::wstring& _name) const {
    return boardIndex == 0 ? _name : Format(L"%ws (%u)", _name, boardIndex);
}

ChannelName ChannelName::Sibling(NTV2Channel _channel) const {
    if (_channel == channel) return *this;
    return {NameWithChannel(boardIdentifier, _channel), boardIdentifier, boardIndex, _channel};
}

// The second is closed first. A key that outlived the board's event could let a second format onto the board.
AJALocker::~AJALocker() {
    const CSRWLockGuard guard(formatLockOrder, LockMode::Exclusive);
    m_second.Close();
    m_first.Close();
}

std::wstring AJALocker::GetLockName(std::wstring_view _owner, int _number, LockKind _kind) {
    return Format(L"_AJALock_%ws-%ws%d", _owner, _kind == LockKind::Channel ? L"Ch" : L"FmtOrRate", _number);
}

CAutoObj<AJALocker> AJALocker::LockChannel(const ChannelName& _name) {
    // Capture and playout may list one channel differently. The numbered name is the same for both, so it decides.
    const std::wstring numberedName = _name.NumberedName();
    CSmartHandle numbered = TakeChannelEvent(numberedName, _name.channel);
    if (!numbered) return nullptr;

    CSmartHandle listed;
    if (_name.deviceName != numberedName) {
        listed = TakeChannelEvent(_name.deviceName, _name.channel);
        if (!listed) return nullptr;
    }
    return MakeAutoObj<AJALocker>(std::move(numbered), std::move(listed));
}

bool AJALocker::IsChannelLocked(const ChannelName& _name) {
    return Open(ChannelEventName(_name.NumberedName(), _name.channel)) ||
           Open(ChannelEventName(_name.deviceName, _name.channel));
}

CAutoObj<AJALocker> AJALocker::LockFormat(std::wstring_view _boardIdentifier, NTV2VideoFormat _format,
                                          bool _multiformat) {
    const int key = KeyOf(_format, _multiformat);
    const CSRWLockGuard guard(formatLockOrder, LockMode::Exclusive);
    NamedEvent anyKey = Create(BoardEventName(_boardIdentifier, kAnyKey));
    if (!KX_ASSERT_TEXT(anyKey.handle, "hEventFmtHave")) return nullptr;

    CSmartHandle ownKey =
        anyKey.existed ? OpenKeyEvent(_boardIdentifier, key, _multiformat) : CreateKeyEvent(_boardIdentifier, key);
    if (!ownKey) return nullptr;
    return MakeAutoObj<AJALocker>(std::move(anyKey.handle), std::move(ownKey));
}

FormatLock AJALocker::IsFormatLocked(std::wstring_view _boardIdentifier, NTV2VideoFormat _format, bool _multiformat) {
    const CSRWLockGuard guard(formatLockOrder, LockMode::Exclusive);
    const CSmartHandle anyKey = Open(BoardEventName(_boardIdentifier, kAnyKey));
    if (!anyKey) return FormatLock::Free;
    const CSmartHandle ownKey = OpenKeyEvent(_boardIdentifier, KeyOf(_format, _multiformat), _multiformat);
    return ownKey ? FormatLock::SameKey : FormatLock::OtherKey;
}

}  // namespace kx
