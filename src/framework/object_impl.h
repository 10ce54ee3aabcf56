// IKXObject for a device's COM object: its flags and name, the host's callbacks, and closing. Any thread may call it.
#pragma once

#include <kestrix/device.h>

#include <atomic>

#include "framework/event_proxy.h"

namespace kx {

// Withdraws the object's entry in the running object table, when it has one. No class of this module makes one.
class KXRegisteredObject {
protected:
    KXRegisteredObject() = default;
    ~KXRegisteredObject() { RegisterObject(0); }

    // Keeps the cookie of a new entry, or 0 for none, and revokes the one before.
    void RegisterObject(DWORD _cookie) noexcept;

    std::atomic<unsigned int> m_objectFlags = 0;

private:
    std::atomic<DWORD> m_cookie = 0;
};

class IKXObjectImpl : public IKXObject, public CProxyIMEvents_VB2, public KXRegisteredObject {
public:
    STDMETHODIMP ObjectGet(unsigned int* _flags, BSTR* _name) noexcept final;
    STDMETHODIMP ObjectCallbackSet(IMCallback* _callback, LONGLONG _userValue) noexcept final;
    STDMETHODIMP ObjectCallbackFnSet(MEventFunction _onEvent, MFrameFunction _onFrame,
                                     LONGLONG _userValue) noexcept final;
    STDMETHODIMP ObjectReserved() noexcept final { return kNotFound; }
    STDMETHODIMP ObjectClose() noexcept final { return m_device.DeviceClose(); }
    STDMETHODIMP_(void) ObjectFlagsSet(unsigned int _flags) noexcept final { m_objectFlags = _flags; }

protected:
    // Both are parts of the same COM object.
    IKXObjectImpl(IKXDevice& _device, XMLParse::XMLNodePtr _properties)
        : CProxyIMEvents_VB2(std::move(_properties)), m_device(_device) {}
    ~IKXObjectImpl() = default;

private:
    IUnknown* OwnerUnknown() noexcept final { return this; }

    IKXDevice& m_device;
};

}  // namespace kx
