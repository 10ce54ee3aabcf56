// SetupLock lets one device at a time, of all processes on the desktop, have frames of a board allocated for
// AutoCirculate. It must end on the thread that made it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "aja/locker.h"
#include "base/handle.h"

namespace kx {

// Other programs know these names.
constexpr const wchar_t* kCaptureSetupMutex = L"com.aja.ntv2.mutex.QN";
constexpr const wchar_t* kPlayoutSetupMutex = L"com.aja.ntv2.mutex.demo";

// Why a start that could not have a mutex in time is not started, for the log. Made only then.
using BusyReason = std::function<std::wstring()>;

// A named mutex, held for the object's life. The SDK's own AJALock does not reach other processes.
class SetupLock {
public:
    // Waits for the mutex, and takes it over from a holder that has died. Throws when it cannot be had, E_ABORT when
    // the event `_abort` is set first, and kTimeout when it is not had in `_timeoutMs`.
    explicit SetupLock(const wchar_t* _mutexName, HANDLE _abort = nullptr, DWORD _timeoutMs = INFINITE);
    // For a start, which waits a bounded time for a mutex that others hold only briefly: one that keeps it longer has
    // stalled, and the start is refused with kDeviceBusy, after `_reason` is logged as an error.
    SetupLock(const wchar_t* _mutexName, HANDLE _abort, DWORD _timeoutMs, const BusyReason& _reason);
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;
    ~SetupLock();

private:
    CSmartHandle m_mutex;
};

// Capture and playout share a board's memory, so a device holds the mutexes of both, always in this order. Other
// programs hold them only while they set a ring up, so one that keeps either for longer than a start waits for the
// board has stalled: kDeviceBusy, which the start answers after undoing what it set.
class RingSetupLock {
public:
    explicit RingSetupLock(HANDLE _abort = nullptr);

private:
    std::optional<SetupLock> m_capture;
    std::optional<SetupLock> m_playout;
};

// One start or stop at a time on a board, in all processes of the desktop. A start that fails puts back what it found;
// had another channel started meanwhile, that would take away what the other relies on, such as multi-format mode or
// its routes. A start or stop holds it on one thread, from before its first change to the board until it has kept or
// undone them.
class BoardStartLock {
public:
    // Starts wait this long for each other; a start takes far less, unless something outside holds it up.
    static constexpr DWORD kWaitMs = 5000;

    // Throws kDeviceBusy when another start or stop keeps the board for longer than kWaitMs, and E_ABORT when `_abort`
    // is set first.
    explicit BoardStartLock(const ChannelName& _board, HANDLE _abort = nullptr);

    // For a stop, which must end all the same: without the lock, it goes on and logs a warning.
    static void TakeForStop(std::optional<BoardStartLock>& _lock, const ChannelName& _board) noexcept;

private:
    static std::wstring MutexName(const ChannelName& _board);

    std::optional<SetupLock> m_lock;
};

}  // namespace kx
