/*
 * Keeps each native lock or condition in the header's one pointer, whose null is Windows' initial
 * state, so nothing needs setup or cleanup.
 */
#include "boards/sync.h"

#include <windows.h>

#include <algorithm>

namespace ntv2sim {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));

void Mutex::lock() {
    AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&m_native));
}

void Mutex::unlock() {
    ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&m_native));
}

void Condition::WaitFor(Mutex& _mutex, std::chrono::nanoseconds _time) {
    // Rounds up, so 0.4 ms waits 1 ms and not 0, which would make a waiting loop spin; a negative
    // time becomes 0, not a huge DWORD.
    const auto milliseconds = std::max<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(_time).count(), 0);
    SleepConditionVariableSRW(reinterpret_cast<CONDITION_VARIABLE*>(&m_native),
                              reinterpret_cast<SRWLOCK*>(&_mutex.m_native), static_cast<DWORD>(milliseconds), 0);
}

void Condition::WakeAll() {
    WakeAllConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&m_native));
}

}  // namespace ntv2sim
