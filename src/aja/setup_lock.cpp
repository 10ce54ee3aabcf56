#include "aja/setup_lock.h"

#include "com/error.h"

namespace kx {

SetupLock::SetupLock(const wchar_t* _mutexName)
    : m_mutex(CreateMutexExW(nullptr, _mutexName, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE)) {
    if (!m_mutex) Throw(LastErrorResult());
    const DWORD outcome = WaitForSingleObject(m_mutex.Get(), INFINITE);
    if (outcome != WAIT_OBJECT_0 && outcome != WAIT_ABANDONED) Throw(LastErrorResult());
}

SetupLock::~SetupLock() {
    ReleaseMutex(m_mutex.Get());
}

}  // namespace kx
