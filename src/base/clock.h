// Time in units of 100 ns, from the performance counter. Any thread may read a clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "base/handle.h"

namespace kx {

constexpr int64_t kTicksPerMs = 10'000;
constexpr int64_t kTicksPerSecond = 10'000'000;

// Reads 0 when it is made, and never runs backwards between two settings.
class MClock {
public:
    MClock() noexcept;

    int64_t GetTime() const noexcept;

    // From now on the clock reads `_time` plus what has passed since.
    void SetTime(int64_t _time) noexcept;

private:
    const double m_frequency;
    std::atomic<int64_t> m_baseCount;
    mutable std::atomic<int64_t> m_lastCount = -1;
};

// Reads 0 when the module is loaded.
const MClock& ProcessClock() noexcept;

// The local wall-clock time as a FILETIME count.
int64_t LocalFileTime() noexcept;

// A clock that can wait. One thread waits at a time.
class MClockWaiter : public MClock {
public:
    // Waits for one of up to three handles: for `_duration` when that is above 0, not at all when it is 0, and for
    // `_fallbackMs` when it is negative. Gives WAIT_OBJECT_0 plus the handle's index, WAIT_TIMEOUT or WAIT_FAILED.
    DWORD Wait(std::initializer_list<HANDLE> _handles, int64_t _duration, int64_t* _elapsed = nullptr,
               DWORD _fallbackMs = INFINITE) noexcept;

private:
    DWORD WaitTimed(std::initializer_list<HANDLE> _handles, int64_t _duration) noexcept;

    CSmartHandle m_timer;
};

}  // namespace kx
