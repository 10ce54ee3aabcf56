#include "base/crash_test.h"

#include <algorithm>
#include <array>
#include <thread>

namespace kx {

bool CrashTest_Run(std::string_view _kind) {
    constexpr std::array<std::string_view, 6> kKinds{"read", "write", "map", "vector", "thread", "handle"};
    if (std::ranges::find(kKinds, _kind) == kKinds.end()) return false;
    // Joined, because a detached thread could still be in the module's code when the host frees it.
    std::thread([] {}).join();
    return true;
}

}  // namespace kx
