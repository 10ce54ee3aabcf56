// Assertion reports: a false condition is written to the log and the program goes on. Any thread.
// Use KX_ASSERT from "log/log.h".
#pragma once

#include <cstdint>

namespace kx {

enum class AssertResult : uint8_t { Reported = 0, Holds = 1, NotReported = 3 };

namespace _ASSERT_IMPL {
AssertResult __AssertEx(bool _condition, const char* _file, int _line, const char* _expression) noexcept;
}

// Inline, so that a condition that holds costs no call.
inline bool Asserted(bool _condition, const char* _file, int _line, const char* _expression) noexcept {
    if (!_condition) _ASSERT_IMPL::__AssertEx(false, _file, _line, _expression);
    return _condition;
}

}  // namespace kx
