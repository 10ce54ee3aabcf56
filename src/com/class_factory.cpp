#include "com/class_factory.h"

namespace kx {
namespace {

// Counted apart, so that a host that unlocks too often cannot take away the lock of a live object.
std::atomic<ULONG> g_serverLocks;

}  // namespace

HRESULT ClassFactory::QueryInterface(REFIID _iid, void** _out) noexcept {
    return HandOut(InterfaceMap<IClassFactory>::Find(this, _iid), _out);
}

ULONG ClassFactory::AddRef() noexcept {
    LockModule();
    return ++m_references;
}

ULONG ClassFactory::Release() noexcept {
    const ULONG left = --m_references;
    UnlockModule();
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* _outer, REFIID _iid, void** _out) noexcept {
    if (!_out) return E_POINTER;
    *_out = nullptr;
    if (_outer && _iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return ComBoundary([&] { return m_creator(_outer)->QueryInterface(_iid, _out); });
}

HRESULT ClassFactory::LockServer(BOOL _lock) noexcept {
    if (_lock) {
        LockModule();
        ++g_serverLocks;
        return S_OK;
    }
    for (ULONG locks = g_serverLocks; locks > 0;) {
        if (!g_serverLocks.compare_exchange_weak(locks, locks - 1)) continue;
        UnlockModule();
        break;
    }
    return S_OK;
}

}  // namespace kx
