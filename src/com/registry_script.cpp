#include "com/registry_script.h"

#include <algorithm>

#include "com/error.h"

namespace kx {
namespace {

constexpr std::wstring_view kBlanks = L" \t\r\n";

bool IsWord(std::wstring_view _text, std::wstring_view _word) noexcept {
    return CompareStringOrdinal(_text.data(), static_cast<int>(_text.size()), _word.data(),
                                static_cast<int>(_word.size()), TRUE) == CSTR_EQUAL;
}

void Require(bool _condition) {
    if (!_condition) Throw(DISP_E_EXCEPTION);
}

class Parser {
public:
    Parser(std::wstring_view _script, Replacements _replacements) : m_rest(_script), m_replacements(_replacements) {}

    std::vector<ScriptKey> Roots() {
        std::vector<ScriptKey> roots;
        while (!NextWord().empty()) roots.push_back(Key());
        return roots;
    }

private:
    ScriptKey Key() {
        ScriptKey key;
        if (Accept(L"NoRemove")) key.removal = ScriptKey::Removal::Never;
        if (Accept(L"ForceRemove")) key.removal = ScriptKey::Removal::Forced;
        key.name = Text();
        // An empty name would mean the parent, and removing it everything there.
        Require(!key.name.empty());
        if (NextWord() == L"=") key.values.push_back({{}, Assignment()});
        if (!Accept(L"{")) return key;
        while (!Accept(L"}")) {
            if (Accept(L"val")) {
                key.values.push_back({Text(), Assignment()});
            } else {
                key.subkeys.push_back(Key());
            }
        }
        return key;
    }

    std::wstring Assignment() {
        Require(Accept(L"=") && Accept(L"s"));
        return Text();
    }

    // A word, or a text in quotes in which a quote is written twice.
    std::wstring Text() {
        const std::wstring_view word = NextWord();
        Require(!word.empty() && word != L"{" && word != L"}");
        if (!word.starts_with(L'\'')) {
            m_rest.remove_prefix(word.size());
            return Replaced(word);
        }
        std::wstring text;
        while (m_rest.starts_with(L'\'')) {
            const size_t end = m_rest.find(L'\'', 1);
            Require(end != std::wstring_view::npos);
            text += m_rest.substr(1, end);
            m_rest.remove_prefix(end + 1);
        }
        text.pop_back();
        return Replaced(text);
    }

    std::wstring Replaced(std::wstring_view _text) const {
        std::wstring result;
        for (size_t start = _text.find(L'%'); start != std::wstring_view::npos; start = _text.find(L'%')) {
            const size_t end = _text.find(L'%', start + 1);
            Require(end != std::wstring_view::npos);
            const std::wstring_view name = _text.substr(start + 1, end - start - 1);
            const auto found =
                std::ranges::find_if(m_replacements, [&](auto& _pair) { return IsWord(_pair.first, name); });
            Require(found != m_replacements.end());
            result.append(_text.substr(0, start)).append(found->second);
            _text.remove_prefix(end + 1);
        }
        return result.append(_text);
    }

    std::wstring_view NextWord() noexcept {
        m_rest.remove_prefix(std::min(m_rest.find_first_not_of(kBlanks), m_rest.size()));
        return m_rest.substr(0, m_rest.find_first_of(kBlanks));
    }

    bool Accept(std::wstring_view _word) noexcept {
        if (!IsWord(NextWord(), _word)) return false;
        m_rest.remove_prefix(_word.size());
        return true;
    }

    std::wstring_view m_rest;
    Replacements m_replacements;
};

}  // namespace

std::vector<ScriptKey> ParseRegistryScript(std::wstring_view _script, Replacements _replacements) {
    return Parser(_script, _replacements).Roots();
}

}  // namespace kx
