// Waiting on a condition variable for a time in the clock's units. Any thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/clock.h"
#include "base/lock.h"

namespace kx {

// False when `_condition` is still false after `_duration` (100 ns, rounded up to whole ms). The caller holds
// `_section` exactly once.
template <class Condition>
bool WaitUntil(ConditionVariable& _changed, CriticalSection& _section, int64_t _duration, Condition _condition) {
    const MClock clock;
    while (!_condition()) {
        const int64_t waited = std::max<int64_t>(clock.GetTime(), 0);
        if (waited >= _duration) return false;
        const int64_t leftMs = (_duration - waited - 1) / kTicksPerMs + 1;
        _changed.Wait(_section, static_cast<DWORD>(std::min<int64_t>(leftMs, INFINITE - 1)));
    }
    return true;
}

}  // namespace kx
