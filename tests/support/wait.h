// Waiting for another thread in a test. The limit is only there to turn a hang into a failure.
#pragma once

#include <windows.h>

namespace kx::test {

constexpr DWORD kPatienceMs = 60'000;

// True as soon as `_condition` holds. For conditions that have no event to wait on.
template <class Condition>
[[nodiscard]] bool Eventually(Condition _condition) {
    const ULONGLONG limit = GetTickCount64() + kPatienceMs;
    while (!_condition()) {
        if (GetTickCount64() > limit) return false;
        Sleep(1);
    }
    return true;
}

}  // namespace kx::test
