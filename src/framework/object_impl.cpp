#include "framework/object_impl.h"

#include "com/error.h"
#include "log/log.h"

namespace kx {

void KXRegisteredObject::RegisterObject(DWORD _cookie) noexcept {
    const DWORD former = m_cookie.exchange(_cookie);
    if (former == 0) return;
    CComPtr<IRunningObjectTable> table;
    HRESULT result = GetRunningObjectTable(0, table.Put());
    if (SUCCEEDED(result)) result = table->Revoke(former);
    if (FAILED(result)) {
        KX_LOG(kLogError, L"ROTHelpers::RevokeObject(dwROTCookie:%08X) FAILED hr = 0x%08X\n", former, result);
    }
}

HRESULT IKXObjectImpl::ObjectGet(unsigned int* _flags, BSTR* _name) noexcept {
    if (_flags) *_flags = m_objectFlags;
    if (_name) *_name = nullptr;
    return ComBoundary([&] {
        if (const auto name = EventProperties().FindAttribute<std::wstring>(L"object_name")) CopyOut(*name, _name);
    });
}

HRESULT IKXObjectImpl::ObjectCallbackSet(IMCallback* _callback, LONGLONG _userValue) noexcept {
    SetCallback(_callback, _userValue);
    return S_OK;
}

HRESULT IKXObjectImpl::ObjectCallbackFnSet(MEventFunction _onEvent, MFrameFunction _onFrame,
                                           LONGLONG _userValue) noexcept {
    SetCallbackFunctions(_onEvent, _onFrame, _userValue);
    return S_OK;
}

}  // namespace kx
