// A worker thread that is stopped by request and waited for. Any thread may start and stop it; its routine watches
// IsWanted and sleeps in WaitForStop, or on StopEvent.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "base/handle.h"
#include "base/lock.h"

namespace kx {

enum class ThreadState { None, Running, Stopping };

class CSimpleThreadBase {
public:
    CSimpleThreadBase() = default;
    // Stops the thread. When the routine itself destroys its owner, it must touch nothing of it afterwards.
    ~CSimpleThreadBase() { Stop(); }

    // Stops a previous thread first. An exception that leaves `_routine` ends the thread, not the process.
    HRESULT Start(std::function<void()> _routine) noexcept;

    // S_FALSE when no thread runs; kWrongThread on the thread itself; kTimeout when it is still running.
    HRESULT Stop(DWORD _timeoutMs = INFINITE) noexcept;

    // The first half of Stop, for an owner that has more to wake before it waits.
    void RequestStop() noexcept;

    ThreadState IsRunning() noexcept;
    bool IsCurrentThread() const noexcept { return m_threadId == GetCurrentThreadId(); }
    bool IsWanted() const noexcept { return m_wanted; }

    // True when a stop was requested, false after `_timeoutMs`.
    bool WaitForStop(DWORD _timeoutMs) const noexcept { return m_stopEvent.Wait(_timeoutMs); }

    // Stays set from the request to the next start, so that it ends every later wait too.
    HANDLE StopEvent() const noexcept { return m_stopEvent.Get(); }

private:
    HRESULT Launch(std::function<void()> _routine);
    std::shared_ptr<CSmartHandle> LiveThread() noexcept;

    CriticalSection m_startStopLock;         // held through a whole start or stop
    CriticalSection m_handleLock;            // never held during a wait
    std::shared_ptr<CSmartHandle> m_thread;  // shared with a stop that waits on it
    std::atomic<DWORD> m_threadId = 0;
    std::atomic<bool> m_wanted = false;
    Event m_stopEvent{EventReset::Manual};
};

}  // namespace kx
