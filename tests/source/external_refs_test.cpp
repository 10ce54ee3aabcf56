/*
 * Checks how a source counts references held by other processes, and that it drops those of a
 * process that has ended. References are added and released by process id, while an event handed
 * out by the source is set whenever none remains. The tests use three kinds of id: their own
 * process, a suspended child that they end themselves, and an id that belongs to no process.
 */
#include "fixture.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

// No process has an id this high.
constexpr DWORD kNoProcess = 0x7FFFFFF0;

// A copy of this program that never gets to run.
class IdleProcess {
public:
    IdleProcess() {
        wchar_t path[MAX_PATH]{};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        STARTUPINFOW startup{.cb = sizeof(startup)};
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(path, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                            &process)) {
            Throw(LastErrorResult());
        }
        // The thread handle is closed at once. The process handle is kept, since an open handle
        // keeps the id from being reused.
        const CSmartHandle thread(process.hThread);
        m_process.Attach(process.hProcess);
    }
    // Closing the handle would not end a suspended process, so it is terminated first, while the
    // member still holds the handle.
    ~IdleProcess() { TerminateProcess(m_process.Get(), 0); }

    DWORD Id() const { return GetProcessId(m_process.Get()); }

private:
    CSmartHandle m_process;
};

class ExternalRefs : public SourceFixture {
protected:
    // S_FALSE says that no reference is held. The event is not closed here, and the tests do not
    // touch it after releasing the source.
    ExternalRefs() { EXPECT_EQ(source->ExternalCheckRefs(&m_event), S_FALSE); }

    bool NoneRemains(DWORD _waitMs = 0) const { return WaitForSingleObject(m_event, _waitMs) == WAIT_OBJECT_0; }

private:
    HANDLE m_event = nullptr;
};

TEST_F(ExternalRefs, AreCountedForEachProcess) {
    DWORD self = 0;
    EXPECT_EQ(source->ExternalGetProcessID(nullptr), E_POINTER);
    ASSERT_EQ(source->ExternalGetProcessID(&self), S_OK);
    EXPECT_TRUE(NoneRemains());

    // S_OK marks the first reference of a process and S_FALSE a further one. On release it is the
    // other way round: S_OK marks the last.
    EXPECT_EQ(source->ExternalAddRef(self), S_OK);
    EXPECT_EQ(source->ExternalAddRef(self), S_FALSE);
    EXPECT_EQ(source->ExternalAddRef(kNoProcess), S_OK);
    // The check drops the reference of the process that does not exist, and answers S_OK because
    // the test's own two remain.
    EXPECT_EQ(source->ExternalCheckRefs(nullptr), S_OK);
    EXPECT_EQ(source->ExternalRelease(kNoProcess), kNotFound) << "the check has dropped it";

    EXPECT_EQ(source->ExternalRelease(self), S_FALSE);
    EXPECT_FALSE(NoneRemains());
    EXPECT_EQ(source->ExternalRelease(self), S_OK);
    EXPECT_TRUE(NoneRemains());
}

TEST_F(ExternalRefs, OfAProcessThatEndsAreDroppedUnasked) {
    const OpenLog log;
    {
        const IdleProcess process;
        source->ExternalAddRef(process.Id());
        source->ExternalAddRef(process.Id());
        EXPECT_EQ(source->ExternalCheckRefs(nullptr), S_OK);
    }
    // Leaving the scope ended the child. Both its references must go, although neither was
    // released.
    EXPECT_TRUE(NoneRemains(kPatienceMs));
    EXPECT_TRUE(log.WaitFor("NO REFS - END THREAD"));

    // This process lives on, so only the release of the source can clear its reference.
    source->ExternalAddRef(GetCurrentProcessId());
    source.Release();
    EXPECT_TRUE(log.Contains("m_mapProcess.size() == 0"));
}

// The event is set just before the thread ends, so each new reference meets a thread on its way out.
TEST_F(ExternalRefs, AddedWhileTheThreadEndsAreStillWatched) {
    for (int round = 0; round < 5; ++round) {
        // S_OK also proves that the last round's reference is gone, because a second one for the
        // same id would give S_FALSE.
        ASSERT_EQ(source->ExternalAddRef(kNoProcess), S_OK);
        ASSERT_TRUE(NoneRemains(kPatienceMs));
    }
}

}  // namespace
}  // namespace kx::test
