// What turns a class into a COM object. The class derives from CComObjectRoot and from its interfaces, lists those
// that QueryInterface hands out, and leaves IUnknown to CComObject or CComAggObject:
//
//     class Thing : public IThing, public CComObjectRoot {
//     public:
//         using Interfaces = InterfaceMap<IThing>;
//     };
//     CComPtr<Thing> thing = MakeObject<Thing>();
//
// Reference counting and QueryInterface may be called from any thread.
#pragma once

#include <atomic>
#include <utility>

#include "com/error.h"
#include "com/module_lock.h"
#include "com/ptr.h"

namespace kx {

// The first interface is also the object's IUnknown.
template <class First, class... Others>
struct InterfaceMap {
    template <class T>
    static IUnknown* Identity(T* _object) noexcept {
        return static_cast<First*>(_object);
    }

    template <class T>
    static IUnknown* Find(T* _object, REFIID _iid) noexcept {
        if (_iid == IID_IUnknown || _iid == __uuidof(First)) return Identity(_object);
        IUnknown* found = nullptr;
        (void)((_iid == __uuidof(Others) && (found = static_cast<Others*>(_object)) != nullptr) || ...);
        return found;
    }
};

class CComObjectRoot {
public:
    CComObjectRoot(const CComObjectRoot&) = delete;
    CComObjectRoot& operator=(const CComObjectRoot&) = delete;

    // A class may hide these. FinalConstruct follows the constructor; FinalRelease comes before the destructor, also
    // after a failed FinalConstruct. In both the object is whole and may hand itself out for the time of a call.
    static HRESULT FinalConstruct() noexcept { return S_OK; }
    static void FinalRelease() noexcept {}

    // The object's IUnknown, or that of the object that aggregates it. Null during the constructor.
    IUnknown* GetControllingUnknown() const noexcept { return m_controllingUnknown; }

    // Adds a reference unless the last one has gone. For links that do not keep the object alive.
    [[nodiscard]] bool TryAddRef() noexcept;

protected:
    CComObjectRoot() noexcept = default;
    ~CComObjectRoot() = default;

    // From now on IMarshal is answered by the free-threaded marshaler. For FinalConstruct.
    HRESULT CreateFreeThreadedMarshaler() noexcept;

private:
    template <class>
    friend class CComObject;
    template <class>
    friend class CComAggObject;

    ULONG InternalAddRef() noexcept { return ++m_references; }
    ULONG InternalRelease() noexcept;
    HRESULT InternalQueryInterface(IUnknown* _found, REFIID _iid, void** _out) noexcept;

    std::atomic<LONG> m_references = 0;
    IUnknown* m_controllingUnknown = nullptr;
    CComPtr<IUnknown> m_marshaler;
};

// A free-standing object. The module lock is its first base, so it is held until all else is destroyed.
template <class T>
class CComObject final : private ModuleLock, public T {
public:
    // Throws what the constructor throws or FinalConstruct answers.
    template <class... Arguments>
    static CComPtr<CComObject> CreateInstance(Arguments&&... _arguments) {
        CComPtr<CComObject> object(new CComObject(std::forward<Arguments>(_arguments)...));
        ThrowIfFailed(object->FinalConstruct());
        return object;
    }

    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept override {
        return this->InternalQueryInterface(T::Interfaces::Find(this, _iid), _iid, _out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = this->InternalRelease();
        if (left == 0) {
            ComBoundary([this] { this->FinalRelease(); });
            delete this;
        }
        return left;
    }

private:
    template <class... Arguments>
    explicit CComObject(Arguments&&... _arguments) : T(std::forward<Arguments>(_arguments)...) {
        this->m_controllingUnknown = T::Interfaces::Identity(this);
    }
    ~CComObject() = default;  // NOLINT(modernize-use-override): not every T has a virtual destructor
};

template <class T, class... Arguments>
CComPtr<CComObject<T>> MakeObject(Arguments&&... _arguments) {
    return CComObject<T>::CreateInstance(std::forward<Arguments>(_arguments)...);
}

// An object inside another: this is its own IUnknown, while its interfaces pass IUnknown on to the outer object.
template <class T>
class CComAggObject final : private ModuleLock, public IUnknown {
public:
    static CComPtr<IUnknown> CreateInstance(IUnknown* _outer) {
        CComPtr<CComAggObject> object(new CComAggObject(_outer));
        ThrowIfFailed(object->m_contained.FinalConstruct());
        return object;
    }

    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept override {
        IUnknown* found = _iid == IID_IUnknown ? this : T::Interfaces::Find(&m_contained, _iid);
        return m_contained.InternalQueryInterface(found, _iid, _out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return m_contained.InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() noexcept override {
        const ULONG left = m_contained.InternalRelease();
        if (left == 0) {
            ComBoundary([this] { m_contained.FinalRelease(); });
            delete this;
        }
        return left;
    }

private:
    struct Contained final : T {
        STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept override {
            return this->GetControllingUnknown()->QueryInterface(_iid, _out);
        }
        STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->GetControllingUnknown()->AddRef(); }
        STDMETHODIMP_(ULONG) Release() noexcept override { return this->GetControllingUnknown()->Release(); }
    };

    explicit CComAggObject(IUnknown* _outer) { m_contained.m_controllingUnknown = _outer; }
    ~CComAggObject() = default;

    Contained m_contained;
};

}  // namespace kx
