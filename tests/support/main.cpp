#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Says where a test crashed, then ends the process with the exception's code.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* _exception) {
    const EXCEPTION_RECORD& record = *_exception->ExceptionRecord;
    std::fprintf(stderr, "Crash: exception 0x%08lX at %p\n", record.ExceptionCode, record.ExceptionAddress);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), record.ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int _argc, char** _argv) {
    SetUnhandledExceptionFilter(ReportCrash);
    testing::InitGoogleTest(&_argc, _argv);
    return RUN_ALL_TESTS();
}
