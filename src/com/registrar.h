// Runs registry scripts (.rgs). A script names a root and the keys below it:
//
//     HKCR { NoRemove CLSID { ForceRemove Key = s 'default value' { val Name = s '%REPLACED%' } } }
//
// Registering makes the keys, after deleting those marked ForceRemove. Unregistering deletes those with all that is
// in them, other keys once they have no subkeys, and never one marked NoRemove. One thread uses a registrar.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com/windows.h"

namespace kx {

enum class Registration { Register, Unregister };
enum class RegistrationScope { Machine, User };

class Registrar {
public:
    // For a user, HKCR stands for HKCU\Software\Classes.
    explicit Registrar(RegistrationScope _scope) noexcept : m_scope(_scope) {}

    // "%name%", in any case, stands for `_text`. The text is never read as script, so it may hold quotes.
    void AddReplacement(std::wstring _name, std::wstring _text);

    // These throw the first failure; a script that cannot be read throws DISP_E_EXCEPTION and changes nothing.
    void Run(std::wstring_view _script, Registration _action) const;
    // The script is the resource of the type "REGISTRY", in ASCII.
    void RunResource(HMODULE _module, UINT _id, Registration _action) const;

private:
    RegistrationScope m_scope;
    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
};

}  // namespace kx
