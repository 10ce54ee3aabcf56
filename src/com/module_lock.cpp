#include "com/module_lock.h"

#include <atomic>

#include "com/error.h"

namespace kx {
namespace {

// All of this is constant-initialised, so it is there before and after every static object.
ModuleHooks g_hooks;
std::atomic<ULONG> g_count;
SRWLOCK g_edgeLock = SRWLOCK_INIT;  // held for every step between 0 and 1
std::atomic<DWORD> g_hookThread;

class EdgeGuard {
public:
    EdgeGuard() noexcept { AcquireSRWLockExclusive(&g_edgeLock); }
    EdgeGuard(const EdgeGuard&) = delete;
    EdgeGuard& operator=(const EdgeGuard&) = delete;
    ~EdgeGuard() { ReleaseSRWLockExclusive(&g_edgeLock); }
};

// A hook may make and drop objects of its own; their locks are not counted.
bool IsInsideHook() noexcept {
    return g_hookThread == GetCurrentThreadId();
}

void RunHook(void (*_hook)()) noexcept {
    if (!_hook) return;
    g_hookThread = GetCurrentThreadId();
    ComBoundary(_hook);
    g_hookThread = 0;
}

// Adds `_step` to the count unless that is at or below `_floor`.
bool TryStepAbove(ULONG _floor, int _step) noexcept {
    for (ULONG count = g_count; count > _floor;) {
        if (g_count.compare_exchange_weak(count, count + _step)) return true;
    }
    return false;
}

// A host may free the DLL without releasing its objects, and CoUninitialize does. Our threads still run then, and
// could be neither left without their code nor joined under the loader lock: so a locked module keeps itself loaded.
void WindUp() noexcept {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&g_hooks), &self);
    RunHook(g_hooks.firstLock);
}

void WindDown() noexcept {
    RunHook(g_hooks.lastUnlock);
    FreeLibrary(ThisModule());
}

}  // namespace

void SetModuleHooks(ModuleHooks _hooks) noexcept {
    g_hooks = _hooks;
}

void LockModule() noexcept {
    if (TryStepAbove(0, +1) || IsInsideHook()) return;
    const EdgeGuard guard;
    if (g_count == 0) WindUp();
    ++g_count;
}

void UnlockModule() noexcept {
    if (TryStepAbove(1, -1) || IsInsideHook()) return;
    const EdgeGuard guard;
    if (g_count > 0 && --g_count == 0) WindDown();
}

ULONG GetLockCount() noexcept {
    if (IsInsideHook()) return 1;
    const EdgeGuard guard;
    return g_count;
}

HMODULE ThisModule() noexcept {
    constexpr DWORD kByAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    HMODULE module = nullptr;
    GetModuleHandleExW(kByAddress, reinterpret_cast<LPCWSTR>(&g_hooks), &module);
    return module;
}

}  // namespace kx
