#include "base/thread.h"

#include <process.h>

#include "com/error.h"

namespace kx {
namespace {

using Routine = std::function<void()>;

unsigned __stdcall RunRoutine(void* _routine) {
    const std::unique_ptr<Routine> routine(static_cast<Routine*>(_routine));
    return static_cast<unsigned>(ComBoundary(*routine));
}

}  // namespace

HRESULT CSimpleThreadBase::Start(Routine _routine) noexcept {
    if (!_routine) return E_INVALIDARG;
    if (IsCurrentThread() && LiveThread()) return Stop();
    const std::lock_guard guard(m_startStopLock);
    Stop();
    return ComBoundary([&] { return Launch(std::move(_routine)); });
}

HRESULT CSimpleThreadBase::Launch(Routine _routine) {
    auto routine = std::make_unique<Routine>(std::move(_routine));
    auto thread = std::make_shared<CSmartHandle>();

    // Suspended, so that the routine never sees the wrapper half set up.
    SetLastError(ERROR_SUCCESS);
    unsigned threadId = 0;
    const uintptr_t handle = _beginthreadex(nullptr, 0, RunRoutine, routine.get(), CREATE_SUSPENDED, &threadId);
    if (handle == 0) return LastErrorResult();
    std::ignore = routine.release();
    thread->Attach(reinterpret_cast<HANDLE>(handle));

    const std::lock_guard guard(m_handleLock);
    m_thread = thread;
    m_threadId = threadId;
    m_stopEvent.Reset();
    m_wanted = true;
    ResumeThread(thread->Get());
    return S_OK;
}

HRESULT CSimpleThreadBase::Stop(DWORD _timeoutMs) noexcept {
    // Before the lock, which another thread may hold while it waits for this one.
    if (IsCurrentThread() && LiveThread()) {
        RequestStop();
        return kWrongThread;
    }
    const std::lock_guard guard(m_startStopLock);
    const auto thread = LiveThread();
    if (!thread) return S_FALSE;
    RequestStop();
    WaitForSingleObject(thread->Get(), _timeoutMs);
    return LiveThread() ? kTimeout : S_OK;
}

void CSimpleThreadBase::RequestStop() noexcept {
    const std::lock_guard guard(m_handleLock);
    m_wanted = false;
    m_stopEvent.Set();
}

ThreadState CSimpleThreadBase::IsRunning() noexcept {
    if (!LiveThread()) return ThreadState::None;
    return m_wanted ? ThreadState::Running : ThreadState::Stopping;
}

// Forgets a thread that has ended.
std::shared_ptr<CSmartHandle> CSimpleThreadBase::LiveThread() noexcept {
    const std::lock_guard guard(m_handleLock);
    if (m_thread && WaitForSingleObject(m_thread->Get(), 0) == WAIT_OBJECT_0) {
        m_thread.reset();
        m_threadId = 0;
        m_wanted = false;
    }
    return m_thread;
}

}  // namespace kx
