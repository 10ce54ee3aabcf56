/*
 * Keeps the connected sinks in one table for each connection point and calls them through
 * IDispatch. Add finds the point that a sink answers to and Store gives it a place; point and
 * place make up the cookie, so Remove goes straight to it. A removed sink leaves an empty place
 * behind, which keeps the other cookies valid and lets Invoke walk by index while sinks come and
 * go. The lock is held to fetch a sink, not to call it.
 */
#include "framework/event_sinks.h"

#include <algorithm>

#include "log/log.h"

namespace kx {
namespace {

// In the order of EventPoint, as the point's number is the index.
constexpr const wchar_t* kPointNames[] = {L"MEvents", L"OnFrame", L"OnEvent"};
// The lower half of a cookie holds the place plus 1, so the last usable place is 0xFFFE. One more
// would carry into the point's half.
constexpr size_t kMostPlaces = 0xFFFF;
constexpr DISPID kSinkMethod = 1;

// Places count from 1 in a cookie, so that none is 0.
DWORD MakeCookie(size_t _point, size_t _place) noexcept {
    // The first place of point 2 gives 0x20001.
    return static_cast<DWORD>(_point << 16 | (_place + 1));
}

// IDispatch takes the last argument first. The variants only lend their values.
std::vector<VARIANT> Arguments(std::initializer_list<BSTR> _texts, IUnknown* _object) {
    std::vector<VARIANT> arguments(_texts.size() + 1);
    // Filling starts from the back: channel, event, parameter and object end up as object,
    // parameter, event, channel.
    auto argument = arguments.rbegin();
    for (BSTR text : _texts) {
        argument->vt = VT_BSTR;
        argument++->bstrVal = text;
    }
    argument->vt = VT_UNKNOWN;
    argument->punkVal = _object;
    return arguments;
}

}  // namespace

HRESULT EventSinks::Add(IUnknown& _sink, DWORD& _cookie) {
    HRESULT result = E_NOINTERFACE;
    for (size_t point = 0; point < kEventPointIids.size(); ++point) {
        CComPtr<IDispatch> sink;
        result = _sink.QueryInterface(kEventPointIids[point], sink.PutVoid());
        if (FAILED(result)) continue;
        _cookie = Store(point, sink);
        if (_cookie == 0) return CONNECT_E_ADVISELIMIT;
        KX_LOG(kLogTrace, L"%ws(%ws) pUnkSink:%08X, Cookie:%d, hr=0x%08X", point == 0 ? L"Advise - " : L"",
               kPointNames[point], PtrToUlong(&_sink), _cookie, result);
        return result;
    }
    // Only the answer for the last point counts here, as each query overwrites the result before
    // it.
    if (result == E_NOINTERFACE) result = CONNECT_E_CANNOTCONNECT;
    KX_LOG(kLogError, L"pUnkSink:%08X, Cookie:%d, hr=0x%08X", PtrToUlong(&_sink), _cookie, result);
    return result;
}

// 0 when the point has no place left.
DWORD EventSinks::Store(size_t _point, const CComPtr<IDispatch>& _sink) {
    const std::lock_guard guard(m_lock);
    Places& places = m_places[_point];
    // An emptied place is used again before the table grows, so a cookie that was given back may
    // later stand for another sink. Without an empty place the search gives the size, and one is
    // appended.
    const auto place = static_cast<size_t>(std::find(places.begin(), places.end(), nullptr) - places.begin());
    if (place == kMostPlaces) return 0;
    if (place == places.size()) places.emplace_back();
    places[place] = _sink;
    return MakeCookie(_point, place);
}

HRESULT EventSinks::Remove(DWORD _cookie) {
    const size_t point = HIWORD(_cookie);
    // A lower half of 0 wraps round to the largest size_t, which the size test below turns away.
    const size_t place = LOWORD(_cookie) - size_t{1};
    if (point >= m_places.size()) return CONNECT_E_NOCONNECTION;

    // Declared before the guard, so that the sink is released after the lock is.
    CComPtr<IDispatch> sink;
    const std::lock_guard guard(m_lock);
    // Moving the pointer out empties the place. A second Remove with the same cookie finds null
    // and fails.
    if (place < m_places[point].size()) sink = std::move(m_places[point][place]);
    if (!KX_ASSERT_TEXT(sink, "pUnk")) return CONNECT_E_NOCONNECTION;
    KX_LOG(kLogTrace, L"(%ws) pUnk:%08X, Cookie:%d, hr=0x%08X", kPointNames[point], PtrToUlong(sink.Get()), _cookie,
           S_OK);
    return S_OK;
}

bool EventSinks::IsEmpty() const {
    const std::lock_guard guard(m_lock);
    return std::ranges::all_of(m_places, [](const Places& _places) {
        // The size alone says nothing, because emptied places stay in the table.
        return std::count(_places.begin(), _places.end(), nullptr) == std::ssize(_places);
    });
}

int EventSinks::PlaceCount(EventPoint _point) const {
    const std::lock_guard guard(m_lock);
    return static_cast<int>(m_places[static_cast<size_t>(_point)].size());
}

// Places are never taken away, so one that was counted is still there.
CComPtr<IDispatch> EventSinks::SinkAt(EventPoint _point, int _place) const {
    const std::lock_guard guard(m_lock);
    return m_places[static_cast<size_t>(_point)][_place];
}

std::vector<Connection> EventSinks::Connections(EventPoint _point) const {
    std::vector<Connection> connections;
    // PlaceCount and SinkAt take the lock again, so it must allow its own thread to re-enter.
    // Holding it throughout makes the list a picture of one moment.
    const std::lock_guard guard(m_lock);
    for (int place = 0; place < PlaceCount(_point); ++place) {
        const CComPtr<IDispatch> sink = SinkAt(_point, place);
        if (sink) connections.push_back({sink, MakeCookie(static_cast<size_t>(_point), place)});
    }
    return connections;
}

HRESULT EventSinks::Invoke(EventPoint _point, std::initializer_list<BSTR> _texts, IUnknown* _object,
                           HRESULT _result) const {
    // Counted once, so a sink that is appended during the calls has to wait for the next event.
    const int count = PlaceCount(_point);
    for (int place = 0; place < count; ++place) {
        // This reference keeps the sink alive if it is removed during its own call.
        const CComPtr<IDispatch> sink = SinkAt(_point, place);
        if (!sink) continue;
        // Built anew for each sink, so that one which alters its arguments does not affect the
        // next.
        std::vector<VARIANT> arguments = Arguments(_texts, _object);
        DISPPARAMS parameters{.rgvarg = arguments.data(), .cArgs = static_cast<UINT>(arguments.size())};
        // A failing sink does not stop the round, and its result is lost if another follows.
        _result = sink->Invoke(kSinkMethod, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                               nullptr, nullptr);
    }
    return _result;
}

}  // namespace kx
