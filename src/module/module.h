// What the whole DLL shares: its classes, their registration, and the services that run while it is locked.
// There is one, made when the DLL is loaded. Any thread may call it.
#pragma once

#include <atomic>

#include "com/registrar.h"

namespace kx {

class CKXDevice_AJA2Module {
public:
    CKXDevice_AJA2Module() noexcept;

    static HRESULT GetClassObject(REFCLSID _clsid, REFIID _iid, void** _out) noexcept;

    // These stop at the first failure. A registration that fails is undone.
    HRESULT RegisterServer() const noexcept;
    HRESULT UnregisterServer() const noexcept;

    // The command "user" makes this and every later registration one for the current user.
    HRESULT Install(bool _install, const wchar_t* _command) noexcept;

private:
    void UndoRegistration() const noexcept;
    void RunScript(UINT _script, Registration _action) const;

    std::atomic<RegistrationScope> m_scope = RegistrationScope::Machine;
};

}  // namespace kx
