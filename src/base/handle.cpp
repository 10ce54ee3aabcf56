/*
 * Closes and replaces kernel handles, reporting failures as result codes, or by throwing from
 * Event's constructor.
 */
#include "base/handle.h"

#include "com/error.h"

namespace kx {

HRESULT CSmartHandle::Attach(HANDLE _handle) noexcept {
    // Closing first would leave this owner holding a handle already closed.
    if (m_handle && m_handle == _handle) return E_INVALIDARG;
    Close();
    if (_handle != INVALID_HANDLE_VALUE) m_handle = _handle;
    return S_OK;
}

HRESULT CSmartHandle::Close() noexcept {
    HANDLE handle = std::exchange(m_handle, nullptr);
    return !handle || CloseHandle(handle) ? S_OK : LastErrorResult();
}

Event::Event(EventReset _reset) : m_handle(CreateEventW(nullptr, _reset == EventReset::Manual, FALSE, nullptr)) {
    if (!m_handle) Throw(LastErrorResult());
}

}  // namespace kx
