#include "aja/setup_lock.h"

#include "base/format.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {

SetupLock::SetupLock(const wchar_t* _mutexName, HANDLE _abort, DWORD _timeoutMs)
    : m_mutex(CreateMutexExW(nullptr, _mutexName, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE)) {
    if (!m_mutex) Throw(LastErrorResult());
    const HANDLE handles[] = {m_mutex.Get(), _abort};
    const DWORD outcome = WaitForMultipleObjects(_abort ? 2 : 1, handles, FALSE, _timeoutMs);
    if (outcome == WAIT_OBJECT_0 + 1) Throw(E_ABORT);
    if (outcome == WAIT_TIMEOUT) Throw(kTimeout);
    if (outcome != WAIT_OBJECT_0 && outcome != WAIT_ABANDONED) Throw(LastErrorResult());
}

SetupLock::SetupLock(const wchar_t* _mutexName, HANDLE _abort, DWORD _timeoutMs, const BusyReason& _reason) try
    : SetupLock(_mutexName, _abort, _timeoutMs) {
} catch (const HResultError& _error) {
    if (_error.Result() != kTimeout) throw;
    KX_LOG(kLogError, L"%ws", _reason().c_str());
    Throw(kDeviceBusy);
}

SetupLock::~SetupLock() {
    ReleaseMutex(m_mutex.Get());
}

RingSetupLock::RingSetupLock(HANDLE _abort) {
    const BusyReason reason = [] {
        return std::wstring(L"Another program keeps the mutex of AutoCirculate's set-up: the board is BUSY");
    };
    m_capture.emplace(kCaptureSetupMutex, _abort, BoardStartLock::kWaitMs, reason);
    m_playout.emplace(kPlayoutSetupMutex, _abort, BoardStartLock::kWaitMs, reason);
}

std::wstring BoardStartLock::MutexName(const ChannelName& _board) {
    return _board.WithBoardIndex(Format(L"Kestrix.AJA2.BoardStart-%ws", _board.boardIdentifier));
}

BoardStartLock::BoardStartLock(const ChannelName& _board, HANDLE _abort) {
    m_lock.emplace(MutexName(_board).c_str(), _abort, kWaitMs, [&] {
        return Format(L"(%ws, Ch:%d) - the board is BUSY with another start or stop", _board.deviceName.c_str(),
                      _board.channel);
    });
}

void BoardStartLock::TakeForStop(std::optional<BoardStartLock>& _lock, const ChannelName& _board) noexcept {
    const HRESULT result = ComBoundary([&] { _lock.emplace(_board); });
    if (FAILED(result))
        KX_LOG(kLogWarning, L"(%ws, Ch:%d) - stops beside another start or stop hr=%08X", _board.deviceName.c_str(),
               _board.channel, result);
}

}  // namespace kx
