/*
 * Turns performance-counter readings into 100 ns times, and waits in the same unit. Times are
 * measured from a base count that SetTime moves, while readers share the last count handed out. A
 * wait with a positive duration adds a waitable timer to the caller's handles and falls back on a
 * millisecond time-out without one.
 */
#include "base/clock.h"

#include <algorithm>
#include <array>

#include "base/numbers.h"

namespace kx {
namespace {

constexpr size_t kMostHandles = 3;

int64_t ReadCounter() noexcept {
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

double ReadFrequency() noexcept {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

DWORD WaitForAny(const HANDLE* _handles, size_t _count, int64_t _timeoutMs) noexcept {
    // A time-out too long for 32 bits becomes an endless wait instead of wrapping to a short one.
    const auto timeoutMs = static_cast<DWORD>(std::min<int64_t>(_timeoutMs, INFINITE));
    return WaitForMultipleObjects(static_cast<DWORD>(_count), _handles, FALSE, timeoutMs);
}

// The first call makes the clock, so this one sets its zero at load.
[[maybe_unused]] const MClock& g_startedAtLoad = ProcessClock();

}  // namespace

MClock::MClock() noexcept : m_frequency(ReadFrequency()), m_baseCount(ReadCounter()) {}

int64_t MClock::GetTime() const noexcept {
    const int64_t now = ReadCounter();
    int64_t last = m_lastCount;
    int64_t count = 0;
    do {
        // At least one count past the last: if both are 500, this gives 501. A failed exchange
        // reloads `last` and tries again.
        count = std::max(now, last + 1);
    } while (!m_lastCount.compare_exchange_weak(last, count));
    const double elapsed = static_cast<double>(count) - static_cast<double>(m_baseCount);
    return RoundToInt64(elapsed * kTicksPerSecond / m_frequency);
}

void MClock::SetTime(int64_t _time) noexcept {
    const double counts = m_frequency * static_cast<double>(_time) / kTicksPerSecond;
    // At 10 MHz, a time of 5,000 puts the base 5,000 counts before now.
    m_baseCount = RoundToInt64(static_cast<double>(ReadCounter()) - counts);
}

const MClock& ProcessClock() noexcept {
    static const MClock clock;
    return clock;
}

int64_t LocalFileTime() noexcept {
    FILETIME universal{};
    FILETIME local{};
    GetSystemTimeAsFileTime(&universal);
    FileTimeToLocalFileTime(&universal, &local);
    return int64_t{local.dwHighDateTime} << 32 | local.dwLowDateTime;
}

DWORD MClockWaiter::Wait(std::initializer_list<HANDLE> _handles, int64_t _duration, int64_t* _elapsed,
                         DWORD _fallbackMs) noexcept {
    if (_handles.size() > kMostHandles) return WAIT_FAILED;
    const int64_t start = GetTime();
    const DWORD result = _duration > 0 ? WaitTimed(_handles, _duration)
                                       : WaitForAny(_handles.begin(), _handles.size(), _duration < 0 ? _fallbackMs : 0);
    if (_elapsed) *_elapsed = GetTime() - start;
    return result;
}

DWORD MClockWaiter::WaitTimed(std::initializer_list<HANDLE> _handles, int64_t _duration) noexcept {
    if (!m_timer) m_timer.Attach(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    LARGE_INTEGER due{};
    // A negative due time is relative; a positive one would be an absolute date.
    due.QuadPart = -_duration;
    if (!m_timer || !SetWaitableTimer(m_timer.Get(), &due, 0, nullptr, nullptr, FALSE)) {
        // The added 1 keeps a wait below a millisecond from becoming a mere poll: 15,000 units
        // wait 2 ms.
        return WaitForAny(_handles.begin(), _handles.size(), _duration / kTicksPerMs + 1);
    }

    // The timer goes last, so the caller's indexes hold and its handles win when several are set.
    std::array<HANDLE, kMostHandles + 1> handles{};
    *std::copy(_handles.begin(), _handles.end(), handles.begin()) = m_timer.Get();
    // Bounds the wait should the timer not fire: 20 ms gives 1,040 ms.
    const int64_t guardMs = _duration / kTicksPerMs * 2 + 1000;
    const DWORD result = WaitForAny(handles.data(), _handles.size() + 1, guardMs);
    return result == WAIT_OBJECT_0 + _handles.size() ? WAIT_TIMEOUT : result;
}

}  // namespace kx
