#include "module/module.h"

#include "base/named_map.h"
#include "base/path.h"
#include "base/text.h"
#include "com/bstr.h"
#include "log/log.h"
#include "module/class_table.h"
#include "module/resource_ids.h"
#include "runtime/factory.h"

namespace kx {
namespace {

constexpr const wchar_t* kAppId = L"{14042F6C-5421-4CD7-8AD3-E0A363FCCB45}";

void OnFirstLock() {
    MLog_P7_ST::Instance().Start();
    NamedObjects().Start();
}

// The log goes last, so that the others can still write to it.
void OnLastUnlock() {
    NamedObjects().Stop();
    KXFactory_Close();
    MLog_P7_ST::Instance().Stop();
}

// Registration must come out the same whatever locale the calling thread has.
class SystemLocaleScope {
public:
    SystemLocaleScope() noexcept { SetThreadLocale(LOCALE_SYSTEM_DEFAULT); }
    SystemLocaleScope(const SystemLocaleScope&) = delete;
    SystemLocaleScope& operator=(const SystemLocaleScope&) = delete;
    ~SystemLocaleScope() { SetThreadLocale(m_saved); }

private:
    LCID m_saved = GetThreadLocale();
};

}  // namespace

CKXDevice_AJA2Module::CKXDevice_AJA2Module() noexcept {
    SetModuleHooks({OnFirstLock, OnLastUnlock});
}

HRESULT CKXDevice_AJA2Module::GetClassObject(REFCLSID _clsid, REFIID _iid, void** _out) noexcept {
    if (!_out) return E_POINTER;
    *_out = nullptr;
    for (ClassEntry& entry : ClassTable()) {
        if (entry.clsid == _clsid) return entry.factory.QueryInterface(_iid, _out);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CKXDevice_AJA2Module::RegisterServer() const noexcept {
    const HRESULT result = ComBoundary([&] {
        RunScript(IDR_APPID_SCRIPT, Registration::Register);
        for (const ClassEntry& entry : ClassTable()) RunScript(entry.script, Registration::Register);
    });
    // The classes registered so far would lead COM to a server that was never installed.
    if (FAILED(result)) UndoRegistration();
    return result;
}

HRESULT CKXDevice_AJA2Module::UnregisterServer() const noexcept {
    return ComBoundary([&] {
        for (const ClassEntry& entry : ClassTable()) RunScript(entry.script, Registration::Unregister);
        RunScript(IDR_APPID_SCRIPT, Registration::Unregister);
    });
}

HRESULT CKXDevice_AJA2Module::Install(bool _install, const wchar_t* _command) noexcept {
    if (EqualsNoCase(View(_command), L"user")) m_scope = RegistrationScope::User;
    return _install ? RegisterServer() : UnregisterServer();
}

// Script by script, so that the keys of one that cannot be removed keep no other's in place.
void CKXDevice_AJA2Module::UndoRegistration() const noexcept {
    for (const ClassEntry& entry : ClassTable()) {
        ComBoundary([&] { RunScript(entry.script, Registration::Unregister); });
    }
    ComBoundary([&] { RunScript(IDR_APPID_SCRIPT, Registration::Unregister); });
}

void CKXDevice_AJA2Module::RunScript(UINT _script, Registration _action) const {
    const SystemLocaleScope locale;
    const std::wstring path = Path_OfModule(ThisModule());
    if (path.empty()) Throw(LastErrorResult());

    Registrar registrar(m_scope);
    registrar.AddReplacement(L"Module", path);
    registrar.AddReplacement(L"Module_Raw", path);
    registrar.AddReplacement(L"APPID", kAppId);
    registrar.RunResource(ThisModule(), _script, _action);
}

}  // namespace kx
