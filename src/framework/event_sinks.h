// The script-style sinks of an object's three connection points. Any thread may call it; sinks are called and
// released with no lock held.
#pragma once

#include <array>
#include <initializer_list>

#include "base/lock.h"
#include "com/connection_point.h"

namespace kx {

// A sink goes to the first of these whose interface it answers. The number is the upper half of its cookie.
enum class EventPoint { AllEvents, OnFrame, OnEvent };

constexpr std::array<IID, 3> kEventPointIids = {{
    {0x4F365161, 0x473F, 0x4AD5, {0xA5, 0xC2, 0x42, 0x8F, 0xE0, 0xC8, 0xE0, 0x3E}},
    {0x4F365172, 0x473F, 0x4AD5, {0xA5, 0xC2, 0x42, 0x8F, 0xE0, 0xC8, 0xE0, 0x3E}},
    {0x4F365171, 0x473F, 0x4AD5, {0xA5, 0xC2, 0x42, 0x8F, 0xE0, 0xC8, 0xE0, 0x3E}},
}};

class EventSinks {
public:
    HRESULT Add(IUnknown& _sink, DWORD& _cookie);
    HRESULT Remove(DWORD _cookie);

    bool IsEmpty() const;
    // Those that were emptied count too.
    int PlaceCount(EventPoint _point) const;
    std::vector<Connection> Connections(EventPoint _point) const;

    // Calls each sink of the point with the texts and the object. Gives the last one's result, or `_result` for none.
    HRESULT Invoke(EventPoint _point, std::initializer_list<BSTR> _texts, IUnknown* _object, HRESULT _result) const;

private:
    using Places = std::vector<CComPtr<IDispatch>>;

    DWORD Store(size_t _point, const CComPtr<IDispatch>& _sink);
    CComPtr<IDispatch> SinkAt(EventPoint _point, int _place) const;

    mutable CriticalSection m_lock;
    std::array<Places, kEventPointIids.size()> m_places;
};

}  // namespace kx
