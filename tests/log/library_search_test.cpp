/*
 * Runs a copied probe program as a child process and reads from its exit code whether it found the
 * log library. The fixture gives the probe one folder, and a second folder serves as its current
 * directory and as the first entry on PATH. The test plants the library in the second folder first
 * and then beside the program as well, so the two runs differ in that one copy.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>

#include "base/handle.h"
#include "base/path.h"
#include "support/temp_folder.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kLibrary = L"Quintara.QNLog.x64.dll";

fs::path Built(const wchar_t* _name) {
    return Path_Combine(Path_OfModule(nullptr), _name);
}

// Puts PATH back as it was.
class PathVariable {
public:
    explicit PathVariable(const std::wstring& _first) {
        // The buffer has the greatest length that Windows allows for a variable, so a single read
        // is enough. The second resize cuts it to the returned length, which leaves out the
        // terminator.
        m_before.resize(32'767);
        m_before.resize(GetEnvironmentVariableW(L"PATH", m_before.data(), static_cast<DWORD>(m_before.size())));
        SetEnvironmentVariableW(L"PATH", (_first + L';' + m_before).c_str());
    }
    PathVariable(const PathVariable&) = delete;
    PathVariable& operator=(const PathVariable&) = delete;
    ~PathVariable() { SetEnvironmentVariableW(L"PATH", m_before.c_str()); }

private:
    std::wstring m_before;
};

// The probe in a folder of its own, run in another folder that is first on PATH too.
class LibrarySearch : public testing::Test {
protected:
    LibrarySearch() { fs::copy_file(Built(L"library_probe.exe"), m_program.Path() / L"probe.exe"); }

    bool ProbeFindsALibrary() const {
        // The child gets no environment block of its own and so inherits this changed PATH. It has
        // to stay in place until the process has started.
        const PathVariable path(m_planted.Path().wstring());
        STARTUPINFOW startup{.cb = sizeof startup};
        PROCESS_INFORMATION started{};
        const std::wstring program = (m_program.Path() / L"probe.exe").wstring();
        if (!CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                            m_planted.Path().wstring().c_str(), &startup, &started)) {
            ADD_FAILURE() << "The probe did not start";
            return false;
        }
        const CSmartHandle process(started.hProcess);
        const CSmartHandle thread(started.hThread);
        WaitForSingleObject(process.Get(), INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        return code == 1;
    }

    test::TempFolder m_program;
    test::TempFolder m_planted;
};

TEST_F(LibrarySearch, TakesALibraryBesideTheProgramButNoneFromTheCurrentFolderOrPath) {
    fs::copy_file(Built(kLibrary), m_planted.Path() / kLibrary);
    EXPECT_FALSE(ProbeFindsALibrary());

    fs::copy_file(Built(kLibrary), m_program.Path() / kLibrary);
    EXPECT_TRUE(ProbeFindsALibrary());
}

}  // namespace
}  // namespace kx
