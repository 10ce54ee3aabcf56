// Owners of kernel objects. Replacing a handle is for one thread; an Event may be used from any.
#pragma once

#include <utility>

#include "com/windows.h"

namespace kx {

// Null and INVALID_HANDLE_VALUE both count as empty.
class CSmartHandle {
public:
    CSmartHandle() noexcept = default;
    explicit CSmartHandle(HANDLE _handle) noexcept { Attach(_handle); }
    CSmartHandle(CSmartHandle&& _other) noexcept : m_handle(std::exchange(_other.m_handle, nullptr)) {}
    CSmartHandle& operator=(CSmartHandle _other) noexcept {
        std::swap(m_handle, _other.m_handle);
        return *this;
    }
    ~CSmartHandle() { Close(); }

    // Closes the handle held and takes `_handle`; E_INVALIDARG when they are the same.
    HRESULT Attach(HANDLE _handle) noexcept;
    HRESULT Close() noexcept;

    HANDLE Get() const noexcept { return m_handle; }
    explicit operator bool() const noexcept { return m_handle != nullptr; }

private:
    HANDLE m_handle = nullptr;
};

enum class EventReset { Automatic, Manual };

// An unnamed event that starts out not set. The constructor throws when there is none to be had.
class Event {
public:
    explicit Event(EventReset _reset);

    void Set() const noexcept { SetEvent(Get()); }
    void Reset() const noexcept { ResetEvent(Get()); }
    // False at the time-out.
    bool Wait(DWORD _timeoutMs) const noexcept { return WaitForSingleObject(Get(), _timeoutMs) == WAIT_OBJECT_0; }

    HANDLE Get() const noexcept { return m_handle.Get(); }

private:
    CSmartHandle m_handle;
};

}  // namespace kx
