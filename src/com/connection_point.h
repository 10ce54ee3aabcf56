// A COM connection point. It is a part of its owner, whose reference count it shares and who keeps the sinks.
// Any thread may call it.
#pragma once

#include <vector>

#include "com/ptr.h"

#include <ocidl.h>
#include <olectl.h>

namespace kx {

struct Connection {
    CComPtr<IUnknown> sink;
    DWORD cookie;
};

class ConnectionPointOwner {
public:
    virtual IUnknown* OwnerUnknown() noexcept = 0;
    virtual HRESULT Advise(IUnknown* _sink, DWORD* _cookie) = 0;
    virtual HRESULT Unadvise(DWORD _cookie) = 0;
    virtual std::vector<Connection> Connections(REFIID _point) = 0;

protected:
    ~ConnectionPointOwner() = default;
};

class ConnectionPoint final : public IConnectionPoint {
public:
    ConnectionPoint(ConnectionPointOwner& _owner, REFIID _iid) noexcept : m_owner(_owner), m_iid(_iid) {}

    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return m_owner.OwnerUnknown()->AddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override { return m_owner.OwnerUnknown()->Release(); }

    STDMETHODIMP GetConnectionInterface(IID* _iid) noexcept override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** _container) noexcept override;
    STDMETHODIMP Advise(IUnknown* _sink, DWORD* _cookie) noexcept override;
    STDMETHODIMP Unadvise(DWORD _cookie) noexcept override;
    STDMETHODIMP EnumConnections(IEnumConnections** _enumerator) noexcept override;

private:
    ConnectionPointOwner& m_owner;
    IID m_iid;
};

}  // namespace kx
