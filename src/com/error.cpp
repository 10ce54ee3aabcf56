/*
 * Throws results as exceptions and turns caught exceptions back into results.
 */
#include "com/error.h"

#include <new>
#include <stdexcept>

namespace kx {

void Throw(HRESULT _result) {
    throw HResultError(_result);
}

HRESULT LastErrorResult() noexcept {
    const DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) is S_OK, which would report a failure as success.
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

HRESULT ResultFromCaughtException() noexcept {
    try {
        // Rethrows the current exception to sort it by type; with none, the program terminates.
        throw;
    } catch (const HResultError& error) {
        return error.Result();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace kx
