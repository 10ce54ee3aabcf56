#include <gtest/gtest.h>

#include <fstream>

#include "base/handle.h"
#include "base/path.h"
#include "support/temp_folder.h"

namespace kx::test {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kRuntime[] = L"Quintara.Runtime.dll";

// A folder of its own with the probe in it.
class RuntimeSearch : public testing::Test {
protected:
    RuntimeSearch() { Install(L"runtime_probe.exe", L"probe.exe"); }

    fs::path In(const wchar_t* _name) const { return m_folder.Path() / _name; }

    void Install(const wchar_t* _built, const wchar_t* _name) const {
        fs::copy_file(Path_Combine(Path_OfModule(nullptr), _built), In(_name));
    }

    // The probe's current folder is the build's, which has a runtime that it must not take.
    HRESULT Probe() const {
        STARTUPINFOW startup{.cb = sizeof startup};
        PROCESS_INFORMATION started{};
        if (!CreateProcessW(In(L"probe.exe").c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &started)) {
            return E_FAIL;
        }
        const CSmartHandle process(started.hProcess);
        const CSmartHandle thread(started.hThread);
        WaitForSingleObject(process.Get(), INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        return static_cast<HRESULT>(code);
    }

private:
    TempFolder m_folder;
};

TEST_F(RuntimeSearch, TakesOnlyTheRuntimeBesideTheModule) {
    EXPECT_EQ(Probe(), kFileNotFound);
    Install(kRuntime, kRuntime);
    EXPECT_EQ(Probe(), S_OK);
}

TEST_F(RuntimeSearch, TakesTheFirstVersionedFileThatLoads) {
    std::ofstream(In(L"Quintara.Runtime.1.dll")) << "damaged";
    Install(kRuntime, L"Quintara.Runtime.2.dll");
    EXPECT_EQ(Probe(), S_OK);
}

TEST_F(RuntimeSearch, TriesTheDoubledPrefixOnlyWhenNothingElseMatches) {
    Install(kRuntime, L"Quintara.Quintara.Runtime.dll");
    EXPECT_EQ(Probe(), S_OK);
    std::ofstream(In(L"Quintara.Runtime.1.dll")) << "damaged";
    EXPECT_EQ(Probe(), kFileNotFound);
}

TEST_F(RuntimeSearch, ReportsADllThatIsNoComServer) {
    Install(L"Quintara.QNLog.x64.dll", kRuntime);
    EXPECT_EQ(Probe(), kEntryPointNotFound);
}

TEST_F(RuntimeSearch, FollowsTheHostsManifestFirstAndLeavesItInactive) {
    Install(L"Quintara.QNLog.x64.dll", kRuntime);
    Install(kRuntime, L"elsewhere.dll");
    std::ofstream(In(L"probe.exe.late")) << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
        <assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
            <assemblyIdentity type="win32" name="probe" version="1.0.0.0"/>
            <file name="elsewhere.dll">
                <comClass clsid="{4F365177-473F-4AD5-A5C2-428FE0C8E03E}" threadingModel="Both"/>
            </file>
        </assembly>)";
    EXPECT_EQ(Probe(), S_OK);
}

TEST_F(RuntimeSearch, GoesOnWithoutAManifestThatIsDamaged) {
    Install(kRuntime, kRuntime);
    std::ofstream(In(L"probe.exe.late")) << "<assembly";
    EXPECT_EQ(Probe(), S_OK);
}

}  // namespace
}  // namespace kx::test
