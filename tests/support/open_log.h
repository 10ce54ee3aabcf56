// Opens the log of the libraries linked into the test, for as long as it lives. The suite USES kx_test_log.
//
//     const test::OpenLog log;
//     DoSomething();
//     EXPECT_TRUE(log.Contains("Audio format is not supported")) << log.Text();
#pragma once

#include <stdexcept>

#include "log/log.h"
#include "support/log_files.h"

namespace kx::test {

class OpenLog : public LogFiles {
public:
    OpenLog() {
        MLog_P7_ST& logger = MLog_P7_ST::Instance();
        logger.Stop();
        logger.Start();
        if (!logger.IsOpen()) {
            logger.Stop();
            throw std::runtime_error("The log did not open. Was Quintara.QNLog.x64.dll built?");
        }
    }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    ~OpenLog() { MLog_P7_ST::Instance().Stop(); }
};

}  // namespace kx::test
