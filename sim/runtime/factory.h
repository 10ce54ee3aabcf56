// The stand-in runtime's factory. Any thread may call it. It takes only the flags that a device module is known to
// pass, so that a wrong one shows in a test.
#pragma once

#include <kestrix/object.h>

#include "sim/runtime/calls.h"
#include "sim/runtime/global_props.h"
#include "sim/runtime/values.h"

namespace kx::sim {

class Factory : public IKXFactory,
                public IKXSharedObjectFactory,
                public IKXConfig,
                public IKXObject,
                public GlobalProps,
                public OlderProps,
                public NamedValuesImpl,
                public CComObjectRoot {
public:
    using Interfaces =
        HidingMap<IKXFactory, IKXSharedObjectFactory, IKXConfig, IKXObject, IKXProps, IMProps, IKXNamedValues>;

    HRESULT FinalConstruct() noexcept { return CreateFreeThreadedMarshaler(); }

    STDMETHODIMP FrameWrap(IUnknown* _object, IUnknown** _frame, unsigned int _flags) noexcept override;
    STDMETHODIMP FrameConvert(IUnknown* _frame, IUnknown** _copy, unsigned int _flags,
                              unsigned int _fourCC) noexcept override;
    STDMETHODIMP FrameCreate(const AVProps* _props, LONGLONG _reserved1, LONGLONG _reserved2, LONGLONG _reserved3,
                             IUnknown** _frame, BSTR _options) noexcept override;

    STDMETHODIMP FrameFromShared(IKXSharedObject* _object, IUnknown** _frame, unsigned int _flags) noexcept override;

    STDMETHODIMP ConfigSet(BSTR _key, BSTR _text) noexcept override;
    STDMETHODIMP ConfigGet(BSTR _key, BSTR* _text) noexcept override;

    // The factory raises no events, and stays usable after a close because a test may hold it too.
    STDMETHODIMP ObjectGet(unsigned int* _flags, BSTR* _name) noexcept override;
    STDMETHODIMP ObjectCallbackSet(IMCallback*, LONGLONG) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP ObjectCallbackFnSet(MEventFunction, MFrameFunction, LONGLONG) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP ObjectReserved() noexcept override { return E_NOTIMPL; }
    STDMETHODIMP ObjectClose() noexcept override;
    STDMETHODIMP_(void) ObjectFlagsSet(unsigned int _flags) noexcept override { m_flags = _flags; }

protected:
    Factory();
    ~Factory() = default;

private:
    AliveCount<Factory> m_alive;
    std::atomic<unsigned int> m_flags = 0;
};

}  // namespace kx::sim
