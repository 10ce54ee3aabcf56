/*
 * Carries events and frames from the threads that post them to the host's callbacks and the
 * connected sinks. A record waits in a first-in, first-out queue until the window's message runs
 * OnEvent, which takes records off one by one and gives each to Dispatch; that calls the callbacks
 * first, then the sinks. Advise makes the window if the properties ask for one, and it goes with
 * the last sink or with the object. The queue lock covers queue and window, the callback lock the
 * callbacks, and neither is held while a callback or a sink runs.
 */
#include "framework/event_proxy.h"

#include <algorithm>

#include "com/error.h"
#include "log/log.h"
#include "media/media_text.h"
#include "runtime/frames.h"

namespace kx {
namespace {

constexpr UINT kDrainMessage = 0x1423;

// A record without an event has no sender waiting for it.
void Complete(const EventRecord& _record) noexcept {
    if (_record.completion) SetEvent(_record.completion);
}

}  // namespace

// The points are built in the order of kEventPointIids, which is also that of EventPoint, so Point
// can use the enum value as an index.
CProxyIMEvents_VB2::CProxyIMEvents_VB2(XMLParse::XMLNodePtr _properties)
    : m_properties(std::move(_properties)),
      m_points{{{*this, kEventPointIids[0]}, {*this, kEventPointIids[1]}, {*this, kEventPointIids[2]}}} {}

CProxyIMEvents_VB2::~CProxyIMEvents_VB2() {
    {
        // Records that were never dispatched are completed here, or their senders would go on
        // waiting. The queue is emptied before the window goes, so a drain that is still running
        // finds nothing more to take and the wait for it stays short.
        const std::lock_guard guard(m_queueLock);
        std::ranges::for_each(m_queue, Complete);
        m_queue.clear();
    }
    DestroyMsgWindow(true);
}

void CProxyIMEvents_VB2::SetCallback(IMCallback* _callback, LONGLONG _userValue) noexcept {
    // Declared first, so that the former callback is released after the lock.
    CComPtr<IMCallback> other(_callback);
    const CRWSynchroLiteGuard guard(m_callbackLock, LockMode::Exclusive);
    std::swap(m_callbacks.object, other);
    m_callbacks.userValue = _userValue;
}

void CProxyIMEvents_VB2::SetCallbackFunctions(MEventFunction _onEvent, MFrameFunction _onFrame,
                                              LONGLONG _userValue) noexcept {
    const CRWSynchroLiteGuard guard(m_callbackLock, LockMode::Exclusive);
    m_callbacks.onEvent = _onEvent;
    m_callbacks.onFrame = _onFrame;
    m_callbacks.userValue = _userValue;
}

CProxyIMEvents_VB2::Callbacks CProxyIMEvents_VB2::CurrentCallbacks() {
    const CRWSynchroLiteGuard guard(m_callbackLock, LockMode::Shared);
    // The copy holds its own reference, so the callback object survives its call even if
    // SetCallback replaces it meanwhile.
    return m_callbacks;
}

HRESULT CProxyIMEvents_VB2::Advise(IUnknown* _sink, DWORD* _cookie) {
    if (!_sink || !_cookie) return E_POINTER;
    *_cookie = 0;
    const HRESULT result = m_sinks.Add(*_sink, *_cookie);
    // After the sink is there, so that another thread's Unadvise cannot take the new window away.
    if (SUCCEEDED(result) && m_properties->GetAttribute<bool>(L"events.use_window")) CreateMsgWindow();
    return result;
}

HRESULT CProxyIMEvents_VB2::Unadvise(DWORD _cookie) {
    const HRESULT result = m_sinks.Remove(_cookie);
    // This runs even if the cookie was unknown, and does nothing while any sink is left.
    DestroyMsgWindow(false);
    return result;
}

std::vector<Connection> CProxyIMEvents_VB2::Connections(REFIID _point) {
    const auto index = std::find(kEventPointIids.begin(), kEventPointIids.end(), _point) - kEventPointIids.begin();
    return m_sinks.Connections(static_cast<EventPoint>(index));
}

// A failure is only logged and does not undo the Advise. Records then stay in the queue until
// someone calls OnEvent directly.
void CProxyIMEvents_VB2::CreateMsgWindow() {
    const std::lock_guard guard(m_queueLock);
    if (m_window) return;
    const HRESULT result = ComBoundary([&] {
        m_window = std::make_unique<MessageWindow>(L"~[ MObject Events ]~", kDrainMessage, [this] { OnEvent(); });
    });
    if (FAILED(result)) {
        KX_LOG(kLogError, L"Windows::Create()=0x%X", result);
    } else {
        KX_LOG(kLogTrace, L"Windows::Create() -> m_hWnd=%08X", HandleToULong(m_window->Handle()));
    }
}

// The window is destroyed outside the lock, because that waits for a drain which needs it.
void CProxyIMEvents_VB2::DestroyMsgWindow(bool _evenWithSinks) noexcept {
    std::unique_lock guard(m_queueLock);
    if (!m_window || !(_evenWithSinks || m_sinks.IsEmpty())) return;
    // Once the pointer is taken out under the lock, no second caller can destroy the same window,
    // and Post finds none to notify.
    const std::unique_ptr<MessageWindow> window = std::move(m_window);
    guard.unlock();

    HWND handle = window->Handle();
    const bool destroyed = window->Destroy();
    // Read at once, before the logging below can change the thread's last error.
    const DWORD error = destroyed ? ERROR_SUCCESS : GetLastError();
    KX_LOG(destroyed ? kLogTrace : kLogError, L"(m_hWnd=%08X) DestroyWindow()=%d dwErr=%d", HandleToULong(handle),
           destroyed, error);
}

bool CProxyIMEvents_VB2::HasWindow() const {
    const std::lock_guard guard(m_queueLock);
    return m_window != nullptr;
}

void CProxyIMEvents_VB2::Post(EventRecord _record) {
    const std::lock_guard guard(m_queueLock);
    m_queue.push_back(std::move(_record));
    // Posted under the lock, so that the window cannot be taken away between the test and the use
    // of its handle. One drain may take several records, so a later message can find the queue
    // empty.
    if (m_window) PostMessageW(m_window->Handle(), kDrainMessage, 0, 0);
}

size_t CProxyIMEvents_VB2::QueueLength() const {
    const std::lock_guard guard(m_queueLock);
    return m_queue.size();
}

std::optional<EventRecord> CProxyIMEvents_VB2::TakeRecord() {
    const std::lock_guard guard(m_queueLock);
    if (m_queue.empty()) return std::nullopt;
    // Test and removal share one lock, so two threads that drain at once never get the same
    // record.
    EventRecord record = std::move(m_queue.front());
    m_queue.pop_front();
    return record;
}

// What a sink posts while the last record is dispatched waits for the next drain.
void CProxyIMEvents_VB2::OnEvent() {
    KX_LOG(kLogTrace, L"OnEvent(%zd) - uMsg:%u", QueueLength(), kDrainMessage);
    while (const std::optional<EventRecord> record = TakeRecord()) {
        // Counted before the dispatch, which is what ends the loop. With A and B queued, A leaves
        // 1 and B leaves 0, so the drain stops after B. A record C posted during A is still taken,
        // because B then leaves 1; one posted during B is not.
        const size_t left = QueueLength();
        KX_LOG(kLogTrace, L"RunEventsThread( Size:%d Method ID:%d)", static_cast<int>(left),
               static_cast<int>(record->kind));
        // The boundary keeps an exception from a sink or callback inside, so that the record is
        // completed all the same and the drain goes on.
        ComBoundary([&] { Dispatch(*record); });
        Complete(*record);
        if (left == 0) break;
    }
}

void CProxyIMEvents_VB2::Dispatch(const EventRecord& _record) {
    // Empty callbacks make the tests below skip the host, which leaves just the sinks.
    const Callbacks callbacks = _record.completion ? Callbacks() : CurrentCallbacks();
    BSTR channel = _record.channel.Get();
    IUnknown* object = _record.object.Get();
    if (_record.kind == EventRecord::Kind::Frame) {
        if (callbacks.object) callbacks.object->OnFrame(callbacks.userValue, channel, object);
        if (callbacks.onFrame) callbacks.onFrame(callbacks.userValue, channel, object);
        KX_LOG(kLogTrace, L"->Fire_OnFrame()");
        Fire_OnFrame(channel, object);
        return;
    }
    BSTR event = _record.event.Get();
    BSTR parameter = _record.parameter.Get();
    if (callbacks.object) callbacks.object->OnEvent(callbacks.userValue, channel, event, parameter, object);
    if (callbacks.onEvent) callbacks.onEvent(callbacks.userValue, channel, event, parameter, object);
    KX_LOG(kLogTrace, L"->Fire_OnEvent()");
    Fire_OnEvent(channel, event, parameter, object);
}

HRESULT CProxyIMEvents_VB2::Fire_OnFrame(BSTR _channel, IUnknown* _frame) {
    HRESULT result = S_OK;
    // Sinks of the specific point come before those for all events. The result is handed through
    // both rounds, so a point without sinks keeps the earlier one: S_FALSE from OnFrame stands if
    // nobody is at AllEvents. With no sink at all it is S_OK.
    for (const EventPoint point : {EventPoint::OnFrame, EventPoint::AllEvents}) {
        KX_LOG(kLogTrace, L"( %ws, %ws) %ws:%d", View(_channel).data(), FrameTime2Str(KXFrame_TimeGet(_frame)).c_str(),
               point == EventPoint::AllEvents ? L"Unsafe" : L"Safe", m_sinks.PlaceCount(point));
        result = m_sinks.Invoke(point, {_channel}, _frame, result);
    }
    return result;
}

HRESULT CProxyIMEvents_VB2::Fire_OnEvent(BSTR _channel, BSTR _event, BSTR _parameter, IUnknown* _object) {
    HRESULT result = S_OK;
    for (const EventPoint point : {EventPoint::OnEvent, EventPoint::AllEvents}) {
        KX_LOG(kLogTrace, L"( %ws, %ws, %ws) Deq:%zd %ws:%d", View(_channel).data(), View(_event).data(),
               View(_parameter).data(), QueueLength(), point == EventPoint::AllEvents ? L"Unsafe" : L"Safe",
               m_sinks.PlaceCount(point));
        // The texts go in the order of the method's parameters; EventSinks turns them round for
        // IDispatch.
        result = m_sinks.Invoke(point, {_channel, _event, _parameter}, _object, result);
    }
    return result;
}

}  // namespace kx
