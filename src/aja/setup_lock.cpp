#include "aja/setup_lock.h"

#include "com/error.h"

namespace kx {

SetupLock::SetupLock(const wchar_t* _mutexName, HANDLE _abort, DWORD _timeoutMs)
    : m_mutex(CreateMutexExW(nullptr, _mutexName, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE)) {
    if (!m_mutex) Throw(LastErrorResult());
    const HANDLE handles[] = {m_mutex.Get(), _abort};
    const DWORD outcome = WaitForMultipleObjects(_abort ? 2 : 1, handles, FALSE, _timeoutMs);
    if (outcome == WAIT_OBJECT_0 + 1) Throw(E_ABORT);
    if (outcome == WAIT_TIMEOUT) Throw(kTimeout);
    if (outcome != WAIT_OBJECT_0 && outcome != WAIT_ABANDONED) Throw(LastErrorResult());
}

SetupLock::~SetupLock() {
    ReleaseMutex(m_mutex.Get());
}

}  // namespace kx
