// A registry script as a tree of keys. For the registrar.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kx {

struct ScriptKey {
    enum class Removal { WhenEmpty, Never, Forced };
    struct Value {
        std::wstring name;  // empty for the key's default value
        std::wstring text;
    };

    std::wstring name;
    Removal removal = Removal::WhenEmpty;
    std::vector<Value> values;
    std::vector<ScriptKey> subkeys;
};

using Replacements = std::span<const std::pair<std::wstring, std::wstring>>;

// The script's roots. Throws DISP_E_EXCEPTION for bad syntax or an unknown replacement.
std::vector<ScriptKey> ParseRegistryScript(std::wstring_view _script, Replacements _replacements);

}  // namespace kx
