// The DLL's five entry points. There is no DllMain: nothing is started or stopped under the loader lock.
#include "com/module_lock.h"
#include "module/module.h"

namespace {

kx::CKXDevice_AJA2Module g_module;

}  // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name): Windows declares these
STDAPI DllGetClassObject(REFCLSID _clsid, REFIID _iid, void** _out) {
    return kx::CKXDevice_AJA2Module::GetClassObject(_clsid, _iid, _out);
}

STDAPI DllCanUnloadNow() {
    return kx::GetLockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return g_module.RegisterServer();
}

STDAPI DllUnregisterServer() {
    return g_module.UnregisterServer();
}

STDAPI DllInstall(BOOL _install, LPCWSTR _command) {
    return g_module.Install(_install != FALSE, _command);
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
