// The system's plain locks. None of them calls the kernel unless it has to wait.
#pragma once

#include <atomic>
#include <mutex>
#include <utility>

#include "com/windows.h"

namespace kx {

// A recursive lock, to be held through std::lock_guard or std::unique_lock.
class CriticalSection {
public:
    // Not CRITICAL_SECTION_NO_DEBUG_INFO: under Wine, deleting such a section costs a call to the server.
    CriticalSection() noexcept { InitializeCriticalSectionEx(&m_section, kSpinCount, 0); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() { DeleteCriticalSection(&m_section); }

    void lock() noexcept { EnterCriticalSection(&m_section); }
    bool try_lock() noexcept { return TryEnterCriticalSection(&m_section) != FALSE; }
    void unlock() noexcept { LeaveCriticalSection(&m_section); }

    // 0 when the lock is free.
    DWORD OwnerThread() const noexcept { return HandleToULong(m_section.OwningThread); }

private:
    friend class ConditionVariable;
    static constexpr DWORD kSpinCount = 1024;

    CRITICAL_SECTION m_section;
};

class ConditionVariable {
public:
    constexpr ConditionVariable() noexcept = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    // The caller holds `_section` exactly once. False at the time-out; a wake-up may be spurious.
    bool Wait(CriticalSection& _section, DWORD _timeoutMs = INFINITE) noexcept {
        return SleepConditionVariableCS(&m_variable, &_section.m_section, _timeoutMs) != FALSE;
    }
    void WakeAll() noexcept { WakeAllConditionVariable(&m_variable); }

private:
    CONDITION_VARIABLE m_variable = CONDITION_VARIABLE_INIT;
};

// A slim reader/writer lock: not recursive, and in need of neither set-up nor clean-up.
class CSRWLock {
public:
    constexpr CSRWLock() noexcept = default;
    CSRWLock(const CSRWLock&) = delete;
    CSRWLock& operator=(const CSRWLock&) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&m_lock); }
    void unlock() noexcept { ReleaseSRWLockExclusive(&m_lock); }
    void lock_shared() noexcept { AcquireSRWLockShared(&m_lock); }
    bool try_lock_shared() noexcept { return TryAcquireSRWLockShared(&m_lock) != FALSE; }
    void unlock_shared() noexcept { ReleaseSRWLockShared(&m_lock); }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
};

// A lock that its holder may take again, in need of neither set-up nor clean-up. For objects that are made by the
// thousand: a critical section's set-up and clean-up cost more than many such objects do.
class RecursiveLock {
public:
    constexpr RecursiveLock() noexcept = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void lock() noexcept { Enter(true); }
    bool try_lock() noexcept { return Enter(false); }
    void unlock() noexcept {
        if (--m_depth > 0) return;
        m_holder.store(0, std::memory_order_relaxed);
        ReleaseSRWLockExclusive(&m_lock);
    }

private:
    // Only the holder can find its own identifier here, so a stale value sends another thread to the lock itself.
    bool Enter(bool _wait) noexcept {
        const DWORD self = GetCurrentThreadId();
        if (m_holder.load(std::memory_order_relaxed) != self) {
            if (_wait) {
                AcquireSRWLockExclusive(&m_lock);
            } else if (TryAcquireSRWLockExclusive(&m_lock) == FALSE) {
                return false;
            }
            m_holder.store(self, std::memory_order_relaxed);
        }
        ++m_depth;
        return true;
    }

    SRWLOCK m_lock = SRWLOCK_INIT;
    std::atomic<DWORD> m_holder = 0;
    ULONG m_depth = 0;  // only the holder reads or writes it
};

enum class LockMode { Shared, Exclusive };

// Holds a CSRWLock for one scope, or until Release.
class CSRWLockGuard {
public:
    CSRWLockGuard(CSRWLock& _lock, LockMode _mode) noexcept : m_lock(&_lock), m_mode(_mode) {
        m_mode == LockMode::Shared ? m_lock->lock_shared() : m_lock->lock();
    }
    CSRWLockGuard(const CSRWLockGuard&) = delete;
    CSRWLockGuard& operator=(const CSRWLockGuard&) = delete;
    ~CSRWLockGuard() { Release(); }

    void Release() noexcept {
        CSRWLock* lock = std::exchange(m_lock, nullptr);
        if (lock) m_mode == LockMode::Shared ? lock->unlock_shared() : lock->unlock();
    }

private:
    CSRWLock* m_lock;
    LockMode m_mode;
};

}  // namespace kx
