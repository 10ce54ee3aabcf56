#include "framework/output_queue.h"

#include "base/format.h"
#include "base/timed_wait.h"
#include "com/apartment.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {
namespace {

constexpr std::wstring_view kFillKey = L"buffer.current";
constexpr std::wstring_view kOverflowKey = L"buffer.overflow";

}  // namespace

int CDeqActive::DeqPutRT(CComPtr<IKXFrame> _frame, int64_t _timeout) {
    const std::lock_guard guard(m_lock);
    if (m_freesUnderWay > 0) return kStopped;
    if (m_thread.IsRunning() == ThreadState::None) m_thread.Start([this] { RunThread(); });

    const DWORD waitResult = WaitForRoom(_timeout);
    if (!m_thread.IsWanted()) return kStopped;
    if (IsFull() && !MakeRoom(waitResult)) return kDropped;

    m_frames.push_back(std::move(_frame));
    const bool wakes = Fill() >= m_minimum;
    KX_LOG(kLogTrace, L"%ws::DeqPut() PUT FRAME %ws %ws\n", LogName().c_str(), LogFill().c_str(),
           wakes ? L"AWAKE" : L"WAIT MIN");
    if (wakes) Wake();
    if (IsFull()) KX_LOG(kLogTrace, L"%ws::DeqPut() %ws RESET FREE\n", LogName().c_str(), LogFill().c_str());
    Record(kFillKey, Fill());
    return Fill();
}

DWORD CDeqActive::WaitForRoom(int64_t _timeout) {
    if (_timeout == 0) return WAIT_TIMEOUT;
    if (_timeout > 0) KX_LOG(kLogTrace, L"%ws::DeqPut() %ws WAIT FREE\n", LogName().c_str(), LogFill().c_str());
    const auto mayGoOn = [this] { return !IsFull() || !m_thread.IsWanted(); };
    return WaitUntil(m_changed, m_lock, _timeout < 0 ? INT64_MAX : _timeout, mayGoOn) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

bool CDeqActive::MakeRoom(DWORD _waitResult) {
    const bool dropOldest = m_overflow == Overflow::DropOldest;
    if (m_statistics) m_statistics->IncrementAttribute(kOverflowKey);
    KX_LOG(kLogTrace, L"WARNING !!! %ws::DeqPut() %ws (Exeed Max:%d(%d)/%d/%d) dwRes=%d\n", LogName().c_str(),
           dropOldest ? L"POP FRONT" : L"SKIP FRAME", Fill(), Fill(), m_minimum, m_maximum, _waitResult);
    if (dropOldest) m_frames.pop_front();
    return dropOldest;
}

void CDeqActive::DeqSetMinMax(int _minimum, int _maximum, Overflow _overflow) {
    const std::lock_guard guard(m_lock);
    m_minimum = _minimum;
    m_maximum = _maximum;
    m_overflow = _overflow;
    if (Fill() < m_maximum) {
        KX_LOG(kLogTrace, L"%ws::DeqSetMinMax() Deq:%d/%d Min:%d Max:%d) SET FREE\n", LogName().c_str(), Fill(), Fill(),
               m_minimum, m_maximum);
    }
    Record(L"buffer.max", m_maximum);
    Record(L"buffer.min", m_minimum);
    Record(kFillKey, -1);
    Record(kOverflowKey, 0);
    if (Fill() >= m_minimum) Wake();
    m_changed.WakeAll();
}

bool CDeqActive::DeqFree() {
    std::unique_lock guard(m_lock);
    const int removed = Fill();
    if (removed > 0) KX_LOG(kLogWarning, L"Removing from the queue: %d objects", removed);
    m_frames.clear();
    m_awake = false;
    m_thread.RequestStop();
    m_changed.WakeAll();

    ++m_freesUnderWay;
    guard.unlock();
    m_thread.Stop();
    guard.lock();
    --m_freesUnderWay;
    Record(kFillKey, 0);
    return removed > 0;
}

int CDeqActive::DeqGetCount() const {
    const std::lock_guard guard(m_lock);
    return Fill();
}

void CDeqActive::RunThread() {
    const MultithreadedApartment apartment;
    std::unique_lock guard(m_lock);
    Record(L"deq.thread_priority", GetThreadPriority(GetCurrentThread()));
    while (m_thread.IsWanted()) {
        if (!m_awake || m_frames.empty()) {
            m_changed.Wait(m_lock);
            continue;
        }
        CComPtr<IKXFrame> frame = TakeFront();
        const int fill = Fill();
        guard.unlock();
        const HRESULT result = ComBoundary([&] { return OnActiveDeq(frame.Get(), fill); });
        guard.lock();
        Settle(std::move(frame), result);
    }
}

CComPtr<IKXFrame> CDeqActive::TakeFront() {
    CComPtr<IKXFrame> frame = std::move(m_frames.front());
    m_frames.pop_front();
    m_awake = !m_frames.empty();
    m_changed.WakeAll();
    KX_LOG(kLogTrace, L"%ws::RunThread() %ws %ws\n", LogName().c_str(), LogFill().c_str(),
           IsFull() ? L"KEEP BUSY" : L"SET FREE");
    Record(kFillKey, Fill());
    KX_LOG(kLogTrace, L"%ws::RunThread() FRAME Ready %ws\n", LogName().c_str(), LogFill().c_str());
    return frame;
}

void CDeqActive::Settle(CComPtr<IKXFrame> _frame, HRESULT _result) {
    if (_result == kRepeatFrame && m_thread.IsWanted()) {
        KX_LOG(kLogTrace, L"OnActiveDeq() == VFW_E_ENUM_OUT_OF_SYNC - REPEAT (Deq:%zd +1)", m_frames.size());
        m_frames.push_front(std::move(_frame));
        Record(kFillKey, Fill());
        Wake();
    } else if (_result == E_ABORT) {
        KX_LOG(kLogTrace, L"OnActiveDeq() == E_ABORT - CLEAR (Deq:%zd)", m_frames.size());
        m_frames.clear();
        m_awake = false;
        m_changed.WakeAll();
    }
}

void CDeqActive::Wake() noexcept {
    m_awake = !m_frames.empty();
    m_changed.WakeAll();
}

void CDeqActive::Record(std::wstring_view _name, int _value) const {
    if (m_statistics) m_statistics->SetAttribute(_name, _value);
}

std::wstring CDeqActive::LogName() const {
    return Format(L"CDeqActive(%08X:%04X)", PtrToUlong(this), GetCurrentThreadId());
}

std::wstring CDeqActive::LogFill() const {
    return Format(L"(%d(%d)/%d/%d)", Fill(), Fill(), m_minimum, m_maximum);
}

}  // namespace kx
