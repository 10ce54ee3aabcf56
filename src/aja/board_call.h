// Calls to a board whose refusal must not pass in silence. Any thread.
#pragma once

#include "com/error.h"
#include "log/log.h"

// Logs a call that answers false, and gives its answer.
#define KX_BOARD_TRY(call) \
    ::kx::BoardAnswer((call) || (KX_LOG_EXPRESSION(::kx::kLogError, L"%hs FAILED", #call), false))

// The same for a call without which the picture would be wrong: it throws E_FAIL.
#define KX_BOARD_MUST(call) ::kx::ThrowIfFailed(KX_BOARD_TRY(call) ? S_OK : E_FAIL)

namespace kx {

// Lets the answer go unused without a warning.
constexpr bool BoardAnswer(bool _done) noexcept {
    return _done;
}

}  // namespace kx
