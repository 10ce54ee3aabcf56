#include "base/rw_lock.h"

namespace kx {
namespace {

constexpr DWORD kWriterRetestMs = 5;

}  // namespace

bool CRWSynchroLiteRW::LockShared(bool _wait) noexcept {
    if (TryAddReader()) return true;
    if (!m_writers.LockExclusive(_wait)) return false;
    // Fails only for the writer itself, whose nested read needs no count.
    TryAddReader();
    m_writers.UnlockExclusive();
    return true;
}

void CRWSynchroLiteRW::UnlockShared() noexcept {
    if (m_state <= 0 || --m_state > 0) return;
    const std::lock_guard guard(m_wakeLock);
    m_readersLeft.WakeAll();
}

bool CRWSynchroLiteRW::LockExclusive(bool _wait) noexcept {
    if (!m_writers.LockExclusive(_wait)) return false;
    if (TryAddWriteLevel()) return true;
    if (!_wait) {
        m_writers.UnlockExclusive();
        return false;
    }
    const std::lock_guard guard(m_wakeLock);
    while (!TryAddWriteLevel()) m_readersLeft.Wait(m_wakeLock, kWriterRetestMs);
    return true;
}

void CRWSynchroLiteRW::UnlockExclusive() noexcept {
    ++m_state;
    m_writers.UnlockExclusive();
}

bool CRWSynchroLiteRW::TryAddReader() noexcept {
    for (int state = m_state; state >= 0;) {
        if (m_state.compare_exchange_weak(state, state + 1)) return true;
    }
    return false;
}

bool CRWSynchroLiteRW::TryAddWriteLevel() noexcept {
    for (int state = m_state; state <= 0;) {
        if (m_state.compare_exchange_weak(state, state - 1)) return true;
    }
    return false;
}

}  // namespace kx
