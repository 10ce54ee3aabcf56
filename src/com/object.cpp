#include "com/object.h"

#include <climits>

namespace kx {
namespace {

// The count during destruction. References taken and dropped then cannot bring it to 0 a second time.
constexpr LONG kBeingDestroyed = LONG_MIN / 2;

}  // namespace

bool CComObjectRoot::TryAddRef() noexcept {
    for (LONG count = m_references; count > 0;) {
        if (m_references.compare_exchange_weak(count, count + 1)) return true;
    }
    return false;
}

HRESULT CComObjectRoot::CreateFreeThreadedMarshaler() noexcept {
    return CoCreateFreeThreadedMarshaler(m_controllingUnknown, m_marshaler.Put());
}

ULONG CComObjectRoot::InternalRelease() noexcept {
    const LONG left = --m_references;
    if (left == 0) m_references = kBeingDestroyed;
    return left;
}

HRESULT CComObjectRoot::InternalQueryInterface(IUnknown* _found, REFIID _iid, void** _out) noexcept {
    if (_out && m_marshaler && _iid == IID_IMarshal) return m_marshaler->QueryInterface(_iid, _out);
    return HandOut(_found, _out);
}

}  // namespace kx
