// Two recursive locks behind one interface, for structures that are read more often than they are changed.
#pragma once

#include <atomic>

#include "base/lock.h"

namespace kx {

class CRWSynchroLiteBase {
public:
    virtual ~CRWSynchroLiteBase() = default;

    // Without `_wait` the lock is only tried. True when it is held.
    virtual bool LockShared(bool _wait) noexcept = 0;
    virtual void UnlockShared() noexcept = 0;
    virtual bool LockExclusive(bool _wait) noexcept = 0;
    virtual void UnlockExclusive() noexcept = 0;

    // The thread that holds the lock exclusive or is next to; 0 when there is none.
    virtual DWORD OwnerThread() const noexcept = 0;
};

// Shared and exclusive are the same.
class CRWSynchroLiteCS final : public CRWSynchroLiteBase {
public:
    bool LockShared(bool _wait) noexcept override { return LockExclusive(_wait); }
    void UnlockShared() noexcept override { UnlockExclusive(); }
    bool LockExclusive(bool _wait) noexcept override {
        if (!_wait) return m_section.try_lock();
        m_section.lock();
        return true;
    }
    void UnlockExclusive() noexcept override { m_section.unlock(); }
    DWORD OwnerThread() const noexcept override { return m_section.OwnerThread(); }

private:
    CriticalSection m_section;
};

// Readers share. The writer may lock again in either mode; a reader may read again, since a waiting writer does not
// hold readers back, but must never ask to write.
class CRWSynchroLiteRW final : public CRWSynchroLiteBase {
public:
    bool LockShared(bool _wait) noexcept override;
    void UnlockShared() noexcept override;
    bool LockExclusive(bool _wait) noexcept override;
    void UnlockExclusive() noexcept override;
    DWORD OwnerThread() const noexcept override { return m_writers.OwnerThread(); }

private:
    bool TryAddReader() noexcept;
    bool TryAddWriteLevel() noexcept;

    CRWSynchroLiteCS m_writers;    // held by a writer from its request to its unlock
    std::atomic<int> m_state = 0;  // the number of readers, or the writer's depth as a negative number
    CriticalSection m_wakeLock;
    ConditionVariable m_readersLeft;
};

// Holds either lock for one scope, or until Release.
class CRWSynchroLiteGuard {
public:
    CRWSynchroLiteGuard(CRWSynchroLiteBase& _lock, LockMode _mode) noexcept : m_lock(&_lock), m_mode(_mode) {
        m_mode == LockMode::Shared ? m_lock->LockShared(true) : m_lock->LockExclusive(true);
    }
    CRWSynchroLiteGuard(const CRWSynchroLiteGuard&) = delete;
    CRWSynchroLiteGuard& operator=(const CRWSynchroLiteGuard&) = delete;
    ~CRWSynchroLiteGuard() { Release(); }

    void Release() noexcept {
        CRWSynchroLiteBase* lock = std::exchange(m_lock, nullptr);
        if (lock) m_mode == LockMode::Shared ? lock->UnlockShared() : lock->UnlockExclusive();
    }

private:
    CRWSynchroLiteBase* m_lock;
    LockMode m_mode;
};

}  // namespace kx
