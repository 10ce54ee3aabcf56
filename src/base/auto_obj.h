// AutoObjBase counts the references to an object that is no COM class. CAutoObj holds one reference to such an
// object, or to a COM object; any number of threads may copy and replace one holder at the same time.
#pragma once

#include <atomic>

#include "base/lock.h"
#include "com/ptr.h"

namespace kx {

class AutoObjBase : public IUnknown {
public:
    AutoObjBase(const AutoObjBase&) = delete;
    AutoObjBase& operator=(const AutoObjBase&) = delete;

    STDMETHODIMP QueryInterface(REFIID _iid, void** _out) noexcept final {
        return HandOut(_iid == IID_IUnknown ? this : nullptr, _out);
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept final { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() noexcept final;

protected:
    AutoObjBase() noexcept = default;
    virtual ~AutoObjBase() = default;

private:
    std::atomic<ULONG> m_references = 0;
};

template <class T>
class CAutoObj {
public:
    CAutoObj() noexcept = default;
    CAutoObj(std::nullptr_t) noexcept {}
    CAutoObj(T* _object) noexcept : CAutoObj(CComPtr<T>(_object)) {}
    CAutoObj(CComPtr<T> _object) noexcept : m_object(_object.Detach()) {}
    CAutoObj(const CAutoObj& _other) noexcept : CAutoObj(_other.GetAddRef()) {}
    CAutoObj(CAutoObj&& _other) noexcept : CAutoObj(_other.Exchange(nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CAutoObj(const CAutoObj<U>& _other) noexcept : CAutoObj(CComPtr<T>(_other.GetAddRef())) {}
    ~CAutoObj() { CComPtr<T>::Adopt(m_object.exchange(nullptr)); }

    CAutoObj& operator=(CAutoObj _other) noexcept {
        Exchange(CComPtr<T>::Adopt(_other.m_object.exchange(nullptr)));
        return *this;
    }

    // A reference of the caller's own: the way to use a holder that another thread may replace.
    CComPtr<T> GetAddRef() const noexcept {
        const CSRWLockGuard guard(m_lock, LockMode::Shared);
        return Get();
    }

    // Gives the former object to the caller, so that its destructor never runs under the lock.
    CComPtr<T> Exchange(CComPtr<T> _object) noexcept {
        const CSRWLockGuard guard(m_lock, LockMode::Exclusive);
        return CComPtr<T>::Adopt(m_object.exchange(_object.Detach()));
    }
    void Release() noexcept { Exchange(nullptr); }

    // These add no reference: only for a holder that no other thread replaces.
    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }

    explicit operator bool() const noexcept { return m_object != nullptr; }

    // Compares the objects, whichever of their interfaces are held.
    bool operator==(const CAutoObj& _other) const noexcept {
        return IsSameObject(GetAddRef().Get(), _other.GetAddRef().Get());
    }

private:
    std::atomic<T*> m_object = nullptr;
    mutable CSRWLock m_lock;
};

template <class T, class... Arguments>
CAutoObj<T> MakeAutoObj(Arguments&&... _arguments) {
    return CAutoObj<T>(new T(std::forward<Arguments>(_arguments)...));
}

}  // namespace kx
