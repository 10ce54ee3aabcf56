// Errors inside the module are thrown, and become an HRESULT once: at a COM method, an export or a thread routine.
#pragma once

#include <exception>
#include <type_traits>

#include "com/windows.h"

namespace kx {

class HResultError : public std::exception {
public:
    explicit HResultError(HRESULT _result) noexcept : m_result(_result) {}

    HRESULT Result() const noexcept { return m_result; }
    const char* what() const noexcept override { return "failed HRESULT"; }

private:
    HRESULT m_result;
};

[[noreturn]] void Throw(HRESULT _result);

inline HRESULT ThrowIfFailed(HRESULT _result) {
    if (FAILED(_result)) Throw(_result);
    return _result;
}

// The calling thread's last Win32 error; E_FAIL when it has none.
HRESULT LastErrorResult() noexcept;

// The result for the exception that is being handled. Only for use inside a catch block.
HRESULT ResultFromCaughtException() noexcept;

// Runs `_work` and gives its result (S_OK when it has none), or the result for whatever it throws.
template <class Work>
HRESULT ComBoundary(Work&& _work) noexcept {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            _work();
            return S_OK;
        } else {
            return _work();
        }
    } catch (...) {
        return ResultFromCaughtException();
    }
}

}  // namespace kx
