// SetupLock lets one device at a time, of all processes on the desktop, have frames of a board allocated for
// AutoCirculate. It must end on the thread that made it.
#pragma once

#include "base/handle.h"

namespace kx {

// Other programs know these names.
constexpr const wchar_t* kCaptureSetupMutex = L"com.aja.ntv2.mutex.QN";
constexpr const wchar_t* kPlayoutSetupMutex = L"com.aja.ntv2.mutex.demo";

// A named mutex, held for the object's life. The SDK's own AJALock does not reach other processes.
class SetupLock {
public:
    // Waits for the mutex, and takes it over from a holder that has died. Throws when it cannot be had, E_ABORT when
    // the event `_abort` is set first, and kTimeout when it is not had in `_timeoutMs`.
    explicit SetupLock(const wchar_t* _mutexName, HANDLE _abort = nullptr, DWORD _timeoutMs = INFINITE);
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;
    ~SetupLock();

private:
    CSmartHandle m_mutex;
};

// Capture and playout share a board's memory, so a device holds the mutexes of both, always in this order.
class RingSetupLock {
public:
    explicit RingSetupLock(HANDLE _abort = nullptr)
        : m_capture(kCaptureSetupMutex, _abort), m_playout(kPlayoutSetupMutex, _abort) {}

private:
    SetupLock m_capture;
    SetupLock m_playout;
};

}  // namespace kx
