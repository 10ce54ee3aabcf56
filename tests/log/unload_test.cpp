/*
 * Loads a DLL that starts the log on its first lock and stops it on its last unlock, and checks
 * that freeing it leaves no module or thread behind. The DLL is reached through its exports by
 * name, so it must be loaded whenever Call runs.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include "base/handle.h"
#include "base/library.h"
#include "support/log_files.h"
#include "support/wait.h"

namespace kx {
namespace {

constexpr const wchar_t* kModule = L"logging_module.dll";

int ThreadCount() {
    const CSmartHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{.dwSize = sizeof(THREADENTRY32)};
    int count = 0;
    // A thread snapshot covers the whole system whatever process id is passed, so the owner has to
    // be compared.
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    return count;
}

void Call(const char* _export) {
    void (*function)() = nullptr;
    ASSERT_TRUE(FindExport(GetModuleHandleW(kModule), _export, function));
    function();
}

TEST(Unload, LeavesNoThreadAndNoLibraryBehind) {
    const test::LogFiles log;
    const int threads = ThreadCount();
    // The rounds lock 0, 1, 2 and 3 times, which makes the 6 closed logs counted below. The first
    // round covers a module that was loaded but not used.
    for (int locks = 0; locks < 4; ++locks) {
        Library module(LoadLibraryW(kModule));
        for (int lock = 0; lock < locks; ++lock) {
            Call("Lock");
            Call("Unlock");
        }
        module.reset();
        EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
        EXPECT_EQ(GetModuleHandleW(L"Quintara.QNLog.x64.dll"), nullptr);
    }
    EXPECT_TRUE(test::Eventually([&] { return ThreadCount() <= threads; }));
    EXPECT_EQ(log.Count("Log is close"), 6U);
    EXPECT_EQ(log.Lines("locked").at(5).module, std::to_string(GetCurrentProcessId()) + "_logging_module.dll");
}

TEST(Unload, ModuleFreedWhileLockedStaysUntilItIsUnlocked) {
    Library module(LoadLibraryW(kModule));
    Call("Lock");
    module.reset();
    ASSERT_NE(GetModuleHandleW(kModule), nullptr);

    // The second load holds the module while Unlock runs, so the following reset is what lets it
    // go.
    module.reset(LoadLibraryW(kModule));
    Call("Unlock");
    module.reset();
    EXPECT_EQ(GetModuleHandleW(kModule), nullptr);
}

[[noreturn]] void ExitWhileLocked() {
    const Library module(LoadLibraryW(kModule));
    Call("Lock");
    // ExitProcess runs no destructors of this function, so the module is still loaded and locked
    // when the process ends.
    ExitProcess(7);
}

TEST(Unload, ProcessCanExitWhileTheModuleIsLocked) {
    EXPECT_EXIT(ExitWhileLocked(), testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace kx
