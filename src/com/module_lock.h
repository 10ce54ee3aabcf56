// The count of reasons why the DLL must stay loaded. Any thread may lock and unlock.
#pragma once

#include "com/windows.h"

namespace kx {

// What the module starts with its first lock and winds down with its last unlock. The two never overlap, and no
// other thread gets a lock while one runs: so a hook must not wait for a thread that locks the module.
struct ModuleHooks {
    void (*firstLock)() = nullptr;
    void (*lastUnlock)() = nullptr;
};

// Call before the first lock.
void SetModuleHooks(ModuleHooks _hooks) noexcept;

void LockModule() noexcept;
void UnlockModule() noexcept;

// Waits for a hook that is running, so 0 means that the wind-down is over.
ULONG GetLockCount() noexcept;

// The DLL or program that holds this code.
HMODULE ThisModule() noexcept;

class ModuleLock {
public:
    ModuleLock() noexcept { LockModule(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    ~ModuleLock() { UnlockModule(); }
};

}  // namespace kx
