/*
 * Serves a COM connection point and lets a host walk its connections. The point stores no sinks:
 * connecting, disconnecting and listing go to the owner, and what the owner throws becomes a
 * result here. The enumerator gets a list of its own, so connections made or dropped later do not
 * show in it.
 */
#include "com/connection_point.h"

#include <algorithm>
#include <span>

#include "com/object.h"

namespace kx {
namespace {

// The connections as they were when it was made.
class ConnectionEnumerator : public IEnumConnections, public CComObjectRoot {
public:
    using Interfaces = InterfaceMap<IEnumConnections>;

    ConnectionEnumerator(std::vector<Connection> _connections, size_t _position)
        : m_connections(std::move(_connections)), m_position(_position) {}

    STDMETHODIMP Next(ULONG _count, CONNECTDATA* _out, ULONG* _fetched) noexcept override {
        // Without `_fetched`, a caller learns the number only from S_OK or S_FALSE, which is
        // enough for a count of one.
        if (!_out || (_count != 1 && !_fetched)) return E_POINTER;
        const std::span<const Connection> taken = Take(_count);
        // The loop copies each connection on purpose: the copy adds a reference to the sink, and
        // Detach leaves that reference to the caller.
        for (Connection connection : taken) *_out++ = {connection.sink.Detach(), connection.cookie};
        if (_fetched) *_fetched = static_cast<ULONG>(taken.size());
        return taken.size() == _count ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG _count) noexcept override { return Take(_count).size() == _count ? S_OK : S_FALSE; }

    STDMETHODIMP Reset() noexcept override {
        m_position = 0;
        return S_OK;
    }

    STDMETHODIMP Clone(IEnumConnections** _out) noexcept override {
        return ComBoundary(
            [&] { return MakeObject<ConnectionEnumerator>(m_connections, m_position.load()).CopyTo(_out); });
    }

private:
    // Claims the next connections in one atomic step, so that simultaneous calls get different
    // ones. With 5 connections and the position at 3, asking for 4 claims 2 and moves to 5, and
    // Next answers S_FALSE. A failed exchange reloads `first`, and the count is worked out again.
    std::span<const Connection> Take(size_t _count) noexcept {
        for (size_t first = m_position;;) {
            const size_t count = std::min(_count, m_connections.size() - first);
            if (m_position.compare_exchange_weak(first, first + count)) return {m_connections.data() + first, count};
        }
    }

    const std::vector<Connection> m_connections;
    std::atomic<size_t> m_position;
};

}  // namespace

HRESULT ConnectionPoint::QueryInterface(REFIID _iid, void** _out) noexcept {
    return HandOut(InterfaceMap<IConnectionPoint>::Find(this, _iid), _out);
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* _iid) noexcept {
    if (!_iid) return E_POINTER;
    *_iid = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** _container) noexcept {
    return m_owner.OwnerUnknown()->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(_container));
}

HRESULT ConnectionPoint::Advise(IUnknown* _sink, DWORD* _cookie) noexcept {
    return ComBoundary([&] { return m_owner.Advise(_sink, _cookie); });
}

HRESULT ConnectionPoint::Unadvise(DWORD _cookie) noexcept {
    return ComBoundary([&] { return m_owner.Unadvise(_cookie); });
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** _enumerator) noexcept {
    if (!_enumerator) return E_POINTER;
    *_enumerator = nullptr;
    return ComBoundary(
        [&] { return MakeObject<ConnectionEnumerator>(m_owner.Connections(m_iid), 0U).CopyTo(_enumerator); });
}

}  // namespace kx
