// CComPtr owns one reference to a COM object. Like a plain pointer, one instance is not for several threads to
// change; CAutoObj is.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "com/windows.h"

namespace kx {

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* _object) noexcept : m_object(_object) {
        if (m_object) m_object->AddRef();
    }
    CComPtr(const CComPtr& _other) noexcept : CComPtr(_other.m_object) {}
    CComPtr(CComPtr&& _other) noexcept : m_object(_other.Detach()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CComPtr(CComPtr<U> _other) noexcept : m_object(_other.Detach()) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(CComPtr _other) noexcept {
        std::swap(m_object, _other.m_object);
        return *this;
    }

    // Takes over a reference that the caller owns.
    static CComPtr Adopt(T* _object) noexcept {
        CComPtr owner;
        owner.m_object = _object;
        return owner;
    }

    T* Get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }
    bool operator==(const CComPtr& _other) const noexcept = default;

    void Release() noexcept {
        if (T* object = Detach()) object->Release();
    }
    [[nodiscard]] T* Detach() noexcept { return std::exchange(m_object, nullptr); }

    // Empties the holder and gives its address, for an out parameter.
    T** Put() noexcept {
        Release();
        return &m_object;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    // Hands a new reference to a caller's out parameter.
    template <class U>
    HRESULT CopyTo(U** _out) const noexcept {
        if (!_out) return E_POINTER;
        *_out = CComPtr(*this).Detach();
        return S_OK;
    }

private:
    T* m_object = nullptr;
};

// The interface `I` of an object; empty when there is no object or it lacks the interface.
template <class I>
CComPtr<I> Query(IUnknown* _object) noexcept {
    void* found = nullptr;
    if (!_object || FAILED(_object->QueryInterface(__uuidof(I), &found))) return nullptr;
    return CComPtr<I>::Adopt(static_cast<I*>(found));
}

template <class I, class T>
CComPtr<I> Query(const CComPtr<T>& _object) noexcept {
    return Query<I>(_object.Get());
}

// The end of a QueryInterface: hands `_found` to the caller, or says that there is no such interface.
inline HRESULT HandOut(IUnknown* _found, void** _out) noexcept {
    if (!_out) return E_POINTER;
    *_out = CComPtr<IUnknown>(_found).Detach();
    return _found ? S_OK : E_NOINTERFACE;
}

// Whether two interface pointers belong to one object, or both are null.
inline bool IsSameObject(IUnknown* _left, IUnknown* _right) noexcept {
    return Query<IUnknown>(_left) == Query<IUnknown>(_right);
}

}  // namespace kx
