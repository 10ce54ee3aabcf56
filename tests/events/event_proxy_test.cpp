/*
 * Checks how an object hands queued events to a host callback and to advised sinks through a
 * window. The fixture advises Listeners on its Owner, posts records and compares the lines that
 * the Listeners append to the shared m_calls. With events.use_window set before a sink is advised,
 * a record reaches nobody until the test's thread takes its window messages, so TakeMessages has
 * to run before calls can be expected. Other tests cover connection cookies, destruction on
 * another thread and the object's own properties.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/format.h"
#include "base/handle.h"
#include "com/object.h"
#include "framework/object_impl.h"
#include "support/open_log.h"

namespace kx {
namespace {

using Calls = std::vector<std::wstring>;

// Only closing is looked at.
struct ClosableDevice : IKXDevice {
    STDMETHODIMP DeviceGetCount(int, int*) override { return E_NOTIMPL; }
    STDMETHODIMP DeviceGetByIndex(int, int, BSTR*, int*) override { return E_NOTIMPL; }
    STDMETHODIMP DeviceSet(int, int, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP DeviceGet(int, int*, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP DeviceReserved7() override { return E_NOTIMPL; }
    STDMETHODIMP DeviceOpen(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP DeviceClose() override { return S_FALSE; }
    STDMETHODIMP DeviceReserved10() override { return E_NOTIMPL; }
};

class Owner : public ClosableDevice, public IKXObjectImpl, public CComObjectRoot {
public:
    using Interfaces = InterfaceMap<IKXObject>;
    using KXRegisteredObject::RegisterObject;

    // ClosableDevice comes first among the bases, so it is already constructed when it is handed
    // to IKXObjectImpl.
    explicit Owner(const XMLParse::XMLNodePtr& _properties)
        : IKXObjectImpl(static_cast<IKXDevice&>(*this), _properties) {}
};

// Writes down each call as its name followed by its texts.
class Listener : public IDispatch, public IMCallback, public CComObjectRoot {
public:
    struct Interfaces : InterfaceMap<IDispatch> {
        static IUnknown* Find(Listener* _sink, REFIID _iid) {
            const bool answers = std::count(_sink->m_iids.begin(), _sink->m_iids.end(), _iid) != 0;
            return answers || _iid == IID_IUnknown ? Identity(_sink) : nullptr;
        }
    };

    Listener(Calls& _calls, std::wstring _name, std::initializer_list<EventPoint> _points = {})
        : m_calls(_calls), m_name(std::move(_name)) {
        // The point's number is the index into kEventPointIids, so both must keep the same order.
        for (const EventPoint point : _points) m_iids.push_back(kEventPointIids.at(static_cast<size_t>(point)));
    }

    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID _id, REFIID, LCID, WORD, DISPPARAMS* _call, VARIANT*, EXCEPINFO*, UINT*) override {
        EXPECT_EQ(_id, 1);
        EXPECT_EQ(_call->rgvarg[0].vt, VT_UNKNOWN);
        m_calls.push_back(m_name);
        // Automation passes arguments last to first, so counting down gives call order. An event
        // with four arguments reads places 3, 2 and 1, as in "ch cue 1"; place 0 holds the last
        // argument, the object, and is left out.
        for (UINT index = _call->cArgs - 1; index > 0; --index)
            m_calls.back() += Format(L" %ws", _call->rgvarg[index].bstrVal);
        return S_OK;
    }

    STDMETHODIMP OnEvent(LONGLONG _user, BSTR, BSTR _event, BSTR, IUnknown*) override {
        m_calls.push_back(Format(L"%ws %I64d %ws", m_name, _user, _event));
        return S_OK;
    }
    STDMETHODIMP OnFrame(LONGLONG _user, BSTR _channel, IUnknown*) override {
        return OnEvent(_user, {}, _channel, {}, {});
    }

private:
    Calls& m_calls;
    std::wstring m_name;
    std::vector<IID> m_iids;
};

class EventProxy : public testing::Test {
protected:
    IConnectionPoint& Point() { return m_owner->Point(EventPoint::OnEvent); }

    DWORD Advise(const wchar_t* _name, std::initializer_list<EventPoint> _points, HRESULT _expected = S_OK) {
        DWORD cookie = 1;
        const auto sink = MakeObject<Listener>(m_calls, _name, _points);
        EXPECT_EQ(Point().Advise(sink->GetControllingUnknown(), &cookie), _expected);
        return cookie;
    }

    void Post(EventRecord::Kind _kind, HANDLE _completion = nullptr) {
        m_owner->Post({_kind, CComBSTR(L"ch"), nullptr, CComBSTR(L"cue"), CComBSTR(L"1"), _completion});
    }

    static void TakeMessages() {
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&message);
    }

    // Declared first and so destroyed last, because the Listeners held by m_owner keep a reference
    // to it. m_properties must likewise precede m_owner, which is built from it.
    Calls m_calls;
    XMLParse::XMLNodePtr m_properties = XMLParse::CreateNode();
    CComPtr<CComObject<Owner>> m_owner = MakeObject<Owner>(m_properties);
};

TEST_F(EventProxy, SinksInterfaceChoosesThePointAndFreedPlacesAreUsedAgain) {
    // The upper half of a cookie is the point and the lower half a place counted from 1: 0x20002
    // is place 2 of point 2. A sink that answers for both OnFrame and AllEvents goes to AllEvents,
    // here point 0.
    EXPECT_EQ(Advise(L"", {EventPoint::OnFrame, EventPoint::AllEvents}), 1U);
    EXPECT_EQ(Advise(L"", {EventPoint::OnFrame}), 0x10001U);
    EXPECT_EQ(Advise(L"", {EventPoint::OnEvent}), 0x20001U);
    EXPECT_EQ(Advise(L"", {EventPoint::OnEvent}), 0x20002U);
    EXPECT_EQ(Advise(L"", {}, CONNECT_E_CANNOTCONNECT), 0U);

    EXPECT_EQ(Point().Unadvise(0x20001), S_OK);
    for (const DWORD cookie : {0x20001, 0x30001, 0x20000, 2})
        EXPECT_EQ(Point().Unadvise(cookie), CONNECT_E_NOCONNECTION);

    CComPtr<IEnumConnections> connections;
    ASSERT_EQ(Point().EnumConnections(connections.Put()), S_OK);
    CONNECTDATA found[2]{};
    ULONG count = 0;
    EXPECT_EQ(connections->Next(2, found, &count), S_FALSE);
    EXPECT_TRUE(CComPtr<IUnknown>::Adopt(found[0].pUnk));
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(found[0].dwCookie, 0x20002U);
    EXPECT_EQ(Advise(L"", {EventPoint::OnEvent}), 0x20001U);
}

TEST_F(EventProxy, WindowDrainsTheQueueToCallbacksAndThenSinks) {
    m_properties->SetAttribute(L"events.use_window", true);
    Advise(L"all", {EventPoint::AllEvents});
    Advise(L"frames", {EventPoint::OnFrame});
    Advise(L"events", {EventPoint::OnEvent});
    m_owner->ObjectCallbackSet(MakeObject<Listener>(m_calls, L"host").Get(), 7);
    const Event done(EventReset::Manual);
    Post(EventRecord::Kind::Frame);
    Post(EventRecord::Kind::Event);
    Post(EventRecord::Kind::Frame, done.Get());
    EXPECT_EQ(m_calls, Calls{});

    TakeMessages();
    // The callback comes first, then the record's own point, then AllEvents, although that sink
    // was advised first. The last frame differs from the first only in its completion handle, and
    // it does not go to the callback.
    EXPECT_EQ(m_calls, (Calls{L"host 7 ch", L"frames ch", L"all ch", L"host 7 cue", L"events ch cue 1", L"all ch cue 1",
                              L"frames ch", L"all ch"}));
    EXPECT_TRUE(done.Wait(0));
}

TEST_F(EventProxy, WindowLivesWhileAnySinkIsAdvised) {
    const DWORD first = Advise(L"", {EventPoint::OnEvent});
    EXPECT_FALSE(m_owner->HasWindow());
    // The setting takes effect when a sink is advised: the first one got no window, the second
    // brings one.
    m_properties->SetAttribute(L"events.use_window", true);
    const DWORD second = Advise(L"", {EventPoint::OnEvent});
    Point().Unadvise(first);
    EXPECT_TRUE(m_owner->HasWindow());
    Point().Unadvise(second);
    EXPECT_FALSE(m_owner->HasWindow());
}

TEST_F(EventProxy, DestructionOnAnotherThreadReleasesWaitersAndLeavesNoWindow) {
    m_properties->SetAttribute(L"events.use_window", true);
    Advise(L"all", {EventPoint::AllEvents});
    const Event done(EventReset::Manual);
    Post(EventRecord::Kind::Event, done.Get());
    MSG posted{};
    // Looks without removing, only to learn the window's handle while its message stays queued.
    ASSERT_TRUE(PeekMessageW(&posted, nullptr, WM_USER, WM_APP, PM_NOREMOVE));
    ASSERT_TRUE(IsWindow(posted.hwnd));

    // Win32 lets only the creating thread destroy a window, so this release cannot do it itself.
    // The join takes no messages, so a destruction that waited for this thread would hang; the
    // window has to be gone once TakeMessages returns.
    std::thread([&] { m_owner.Release(); }).join();
    EXPECT_TRUE(done.Wait(0));
    TakeMessages();
    EXPECT_EQ(m_calls, Calls{});
    EXPECT_FALSE(IsWindow(posted.hwnd));
}

TEST_F(EventProxy, ObjectTellsItsFlagsAndNameAndClosesItsDevice) {
    unsigned int flags = 1;
    CComBSTR name;
    EXPECT_EQ(m_owner->ObjectGet(&flags, name.Put()), S_OK);
    EXPECT_EQ(flags, 0U);
    EXPECT_EQ(name.Get(), nullptr);

    m_owner->ObjectFlagsSet(0x80000001);
    m_properties->SetAttribute(L"object_name", L"studio");
    EXPECT_EQ(m_owner->ObjectGet(&flags, name.Put()), S_OK);
    EXPECT_EQ(flags, 0x80000001);
    EXPECT_EQ(name.View(), L"studio");
    EXPECT_EQ(m_owner->ObjectGet(nullptr, nullptr), S_OK);
    EXPECT_EQ(m_owner->ObjectClose(), S_FALSE);
}

TEST_F(EventProxy, RegistrationThatCannotBeRevokedIsLogged) {
    const test::OpenLog log;
    // No registration gave out this cookie, so revoking it on the last release fails and is logged
    // with eight hex digits.
    m_owner->RegisterObject(0xBAD);
    m_owner.Release();
    EXPECT_TRUE(log.Contains("RevokeObject(dwROTCookie:00000BAD) FAILED")) << log.Text();
}

}  // namespace
}  // namespace kx
