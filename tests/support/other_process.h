// A second process that takes something, says so with a byte on its output, and holds it until its input ends. It has
// taken it, or given up, when the constructor returns.
#pragma once

#include <gtest/gtest.h>

#include "base/handle.h"
#include "com/error.h"
#include "support/wait.h"

namespace kx::test {

class OtherProcess {
public:
    explicit OtherProcess(std::wstring _command) {
        auto [itsInput, toIt] = MakePipe();
        auto [fromIt, itsOutput] = MakePipe();
        // MakePipe's handles are not inheritable; only the two ends that the child uses are opened
        // to it. If it also inherited the write end of its own input, that input would not end
        // when LetGo closes ours.
        SetHandleInformation(itsInput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        SetHandleInformation(itsOutput.Get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        STARTUPINFOW startup{.cb = sizeof startup,
                             .dwFlags = STARTF_USESTDHANDLES,
                             .hStdInput = itsInput.Get(),
                             .hStdOutput = itsOutput.Get()};
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line, hence the string taken by value.
        if (!CreateProcessW(nullptr, _command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &started)) {
            Throw(LastErrorResult());
        }
        const CSmartHandle thread(started.hThread);
        m_process.Attach(started.hProcess);
        m_input = std::move(toIt);
        // The child's copy is now the one write end left. With ours still open, the read below
        // would hang if the child ended without sending its byte, instead of failing and leaving
        // m_holds false.
        itsOutput.Close();

        char sign = 0;
        DWORD count = 0;
        m_holds = ReadFile(fromIt.Get(), &sign, 1, &count, nullptr) && count == 1;
    }

    bool Holds() const { return m_holds; }
    DWORD Id() const { return GetProcessId(m_process.Get()); }
    void LetGo() {
        m_input.Close();
        AwaitEnd();
    }
    void Kill() {
        // TerminateProcess can return before the process is gone, so the wait has to follow.
        TerminateProcess(m_process.Get(), 1);
        AwaitEnd();
    }

private:
    static std::pair<CSmartHandle, CSmartHandle> MakePipe() {
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, nullptr, 0)) Throw(LastErrorResult());
        return {CSmartHandle(read), CSmartHandle(write)};
    }
    // ASSERT_EQ needs a function that returns void. It fails the test without throwing, so the
    // caller goes on.
    void AwaitEnd() const { ASSERT_EQ(WaitForSingleObject(m_process.Get(), kPatienceMs), WAIT_OBJECT_0); }

    CSmartHandle m_process;
    CSmartHandle m_input;
    bool m_holds = false;
};

}  // namespace kx::test
