/*
 * Runs registration scripts against a private registry and checks which keys appear, stay or
 * vanish. One test registers and unregisters a script among keys that belong to others; the other
 * feeds in malformed scripts and expects an error and no key at all.
 */
#include "com/registrar.h"

#include <gtest/gtest.h>

#include "base/registry_key.h"
#include "com/error.h"
#include "support/private_registry.h"

namespace kx {
namespace {

constexpr const wchar_t* kScript =
    LR"(HKCR {
    NoRemove CLSID {
        ForceRemove {1} = s 'It''s a class' { Server = s '%MODULE%' { val Model = s 'Neutral' } }
    }
    Shared { Ours }
})";

// In the user scope the script's HKCR stands for Software\Classes below HKEY_CURRENT_USER, so the
// results are read from there.
RegistryKey UserClass(const std::wstring& _path) {
    return RegistryKey::Open(HKEY_CURRENT_USER, (L"Software\\Classes\\" + _path).c_str());
}

TEST(Registrar, ReplacesForcedKeysAndRemovesOnlyWhatIsItsOwn) {
    const test::PrivateRegistry registry;
    registry.Set(L"Software\\Classes\\CLSID\\{1}\\Stale", nullptr, L"x");
    registry.Set(L"Software\\Classes\\Shared\\Theirs", nullptr, L"x");
    Registrar registrar(RegistrationScope::User);
    // The path contains a quote, a brace and a percent sign, all of which mean something in a
    // script. It must arrive in the key unchanged, not be parsed as script text.
    registrar.AddReplacement(L"Module", LR"(C:\O'Neil } 100%\m.dll)");

    registrar.Run(kScript, Registration::Register);
    EXPECT_EQ(UserClass(L"CLSID\\{1}").ReadText(nullptr), L"It's a class");
    EXPECT_EQ(UserClass(L"CLSID\\{1}\\Server").ReadText(nullptr), LR"(C:\O'Neil } 100%\m.dll)");
    EXPECT_EQ(UserClass(L"CLSID\\{1}\\Server").ReadText(L"Model"), L"Neutral");
    EXPECT_FALSE(UserClass(L"CLSID\\{1}\\Stale"));

    registry.Set(L"Software\\Classes\\CLSID\\{1}\\Added", nullptr, L"x");
    registrar.Run(kScript, Registration::Unregister);
    // A second removal finds nothing of its own left and must pass without an error.
    registrar.Run(kScript, Registration::Unregister);
    EXPECT_TRUE(UserClass(L"CLSID"));
    EXPECT_FALSE(UserClass(L"CLSID\\{1}"));
    // Ours is gone, but Shared stays because it still holds a key that the script did not create.
    EXPECT_EQ(UserClass(L"Shared").SubkeyNames(), std::vector<std::wstring>{L"Theirs"});
}

TEST(Registrar, ScriptThatCannotBeReadChangesNothing) {
    const test::PrivateRegistry registry;
    const Registrar registrar(RegistrationScope::User);
    // An unclosed block, an open string, an unknown replacement, an empty key name and an unknown
    // root. In the last script the block for A is complete, so A's absence shows that nothing is
    // written before the whole script has been read.
    for (const wchar_t* script : {L"HKCR { A B {", L"HKCR { A B = s 'open }", L"HKCR { A B = s '%WHO%' }",
                                  L"HKCR { A ForceRemove '' }", L"HKCR { A } HKXX { B }"}) {
        EXPECT_EQ(ComBoundary([&] { registrar.Run(script, Registration::Register); }), DISP_E_EXCEPTION) << script;
        EXPECT_FALSE(UserClass(L"A"));
    }
}

}  // namespace
}  // namespace kx
