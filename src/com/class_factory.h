// The class object of a COM class. It lives as long as the DLL, and every reference to it locks the module, so a host
// that keeps one keeps the DLL loaded. Any thread may call it.
#pragma once

#include <atomic>

#include "com/object.h"

namespace kx {

class ClassFactory final : public IClassFactory {
public:
    // Makes an object, inside `_outer` when that is given, or throws.
    using Creator = CComPtr<IUnknown> (*)(IUnknown* _outer);

    template <class T>
    static CComPtr<IUnknown> Create(IUnknown* _outer) {
        if (_outer) return CComAggObject<T>::CreateInstance(_outer);
        const auto object = MakeObject<T>();
        return object->GetControllingUnknown();
    }

    constexpr explicit ClassFactory(Creator _creator) noexcept : m_creator(_creator) {}

    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept override;
    STDMETHODIMP_(ULONG) AddRef() noexcept override;
    STDMETHODIMP_(ULONG) Release() noexcept override;
    STDMETHODIMP CreateInstance(IUnknown* _outer, REFIID _iid, void** _out) noexcept override;
    STDMETHODIMP LockServer(BOOL _lock) noexcept override;

private:
    Creator m_creator;
    std::atomic<ULONG> m_references = 1;  // the first is the class table's, and locks nothing
};

}  // namespace kx
