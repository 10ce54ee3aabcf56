// Log lines and assertion reports. Any thread may write them; neither ever waits for the log or changes the thread's
// last error.
#pragma once

#include "log/assertion.h"
#include "log/logger.h"

// KX_LOG(kLogTrace, L"Opened %ws on channel %d", name.c_str(), channel);
// The format is Microsoft's wide printf: %s and %ws take wide texts, %hs narrow ones. The arguments are evaluated only
// while the log is open; when one of them throws, the line is lost and nothing else. The levels are kLogTrace,
// kLogInfo, kLogWarning and kLogError.
#define KX_LOG(level, ...)                         \
    do {                                           \
        try {                                      \
            KX_LOG_EXPRESSION(level, __VA_ARGS__); \
        } catch (...) {                            \
        }                                          \
    } while (false)

// The same as an expression, for arguments that cannot throw.
#define KX_LOG_EXPRESSION(level, ...)                          \
    static_cast<void>(::kx::MLog_P7_ST::Instance().IsOpen() && \
                      ::kx::MLog_P7_ST::Instance().Write((level), __LINE__, __FILE__, __FUNCTION__, __VA_ARGS__))

// Reports a false condition to the log and goes on. The condition is always evaluated, once, and is the macro's value:
// if (!KX_ASSERT(frame)) return E_POINTER;
#define KX_ASSERT(condition) KX_ASSERT_TEXT(condition, #condition)

// The same, with the text that the report shows for the condition.
#define KX_ASSERT_TEXT(condition, text) ::kx::Asserted(static_cast<bool>(condition), __FILE__, __LINE__, (text))
