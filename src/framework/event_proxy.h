// An object's event source: three connection points, the host's callbacks, and a queue that is drained on the thread
// of a message window. Any thread may call it. The capture object carries one, but hands out none of its points and
// posts nothing.
#pragma once

#include <kestrix/object.h>

#include <deque>
#include <optional>

#include "base/rw_lock.h"
#include "com/bstr.h"
#include "com/message_window.h"
#include "framework/event_sinks.h"
#include "props/node.h"

namespace kx {

struct EventRecord {
    enum class Kind { Frame, Event };

    Kind kind = Kind::Event;
    CComBSTR channel;
    CComPtr<IUnknown> object;
    CComBSTR event;
    CComBSTR parameter;
    // Set once the record is dealt with. Such a record goes to the sinks only: its sender calls the callbacks itself.
    HANDLE completion = nullptr;
};

class CProxyIMEvents_VB2 : private ConnectionPointOwner {
public:
    IConnectionPoint& Point(EventPoint _point) noexcept { return m_points[static_cast<size_t>(_point)]; }

    // The callback object and the functions are independent, but share the user value.
    void SetCallback(IMCallback* _callback, LONGLONG _userValue) noexcept;
    void SetCallbackFunctions(MEventFunction _onEvent, MFrameFunction _onFrame, LONGLONG _userValue) noexcept;

    // Queues the record, and tells the window when there is one.
    void Post(EventRecord _record);

    // Drains the queue on the calling thread.
    void OnEvent();

    // These call the sinks at once, and give the last one's result.
    HRESULT Fire_OnFrame(BSTR _channel, IUnknown* _frame);
    HRESULT Fire_OnEvent(BSTR _channel, BSTR _event, BSTR _parameter, IUnknown* _object);

    bool HasWindow() const;

protected:
    // "events.use_window" is read from `_properties`.
    explicit CProxyIMEvents_VB2(XMLParse::XMLNodePtr _properties);
    ~CProxyIMEvents_VB2();

    XMLParse::XMLNodeImpl& EventProperties() const noexcept { return *m_properties; }

private:
    struct Callbacks {
        CComPtr<IMCallback> object;
        MEventFunction onEvent = nullptr;
        MFrameFunction onFrame = nullptr;
        LONGLONG userValue = 0;
    };

    HRESULT Advise(IUnknown* _sink, DWORD* _cookie) final;
    HRESULT Unadvise(DWORD _cookie) final;
    std::vector<Connection> Connections(REFIID _point) final;

    void CreateMsgWindow();
    void DestroyMsgWindow(bool _evenWithSinks) noexcept;
    size_t QueueLength() const;
    std::optional<EventRecord> TakeRecord();
    Callbacks CurrentCallbacks();
    void Dispatch(const EventRecord& _record);

    const XMLParse::XMLNodePtr m_properties;
    std::array<ConnectionPoint, kEventPointIids.size()> m_points;
    EventSinks m_sinks;

    CRWSynchroLiteRW m_callbackLock;
    Callbacks m_callbacks;

    mutable CriticalSection m_queueLock;  // also guards m_window; taken before the sinks' lock
    std::deque<EventRecord> m_queue;
    std::unique_ptr<MessageWindow> m_window;
};

}  // namespace kx
