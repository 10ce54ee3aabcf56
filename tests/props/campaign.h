// Random texts for the round-trip campaigns, from a fixed seed: characters that mean something to the XML reader or
// the value parsers, pieces of markup, and any 16-bit code.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "base/text.h"

namespace kx::XMLParse {

inline constexpr std::wstring_view kSharp = L"<>&;#'\" \t\r\n\x01\x1F:=/![]-?x0aZ\xE9\xC9\xD800\xFDEF\xFEFF\xFFFF";
inline constexpr std::wstring_view kPieces[] = {L"&#",  L"&lt;", L"&nbsp;", L"]]>", L"<!--",
                                                L"-->", L"::",   L"&#0;",   L"[x]"};

class Campaign {
public:
    explicit Campaign(uint32_t _seed) : m_random(_seed) {}

    size_t Below(size_t _limit) { return m_random() % _limit; }

    std::wstring Text(size_t _longest) {
        std::wstring text;
        for (size_t length = Below(_longest + 1); text.size() < length;) {
            if (Below(6) == 0) {
                text += kPieces[Below(std::size(kPieces))];
            } else {
                text += Below(3) == 0 ? static_cast<wchar_t>(m_random()) : kSharp[Below(kSharp.size())];
            }
        }
        return text;
    }

    // Element names are lower-cased by the reader, and "br" and "tab" are read without attributes or content.
    std::wstring ElementName() {
        const std::wstring name = ToLower(Text(6));
        return name.find(L"br") != name.npos || name.find(L"tab") != name.npos ? L"x" : name;
    }

    // Hostile XML: tags of any name, with or without attributes, pieces of markup and texts, in any order.
    std::wstring Markup(size_t _longest) {
        constexpr std::wstring_view kMarkup[] = {L"<", L"</",   L">",      L"/>",        L"='", L"'",
                                                 L" ", L"<br>", L"<tab/>", L"<![CDATA[", L"<?", L"<!"};
        std::wstring text;
        for (size_t pieces = Below(_longest + 1); pieces > 0; --pieces) {
            switch (Below(5)) {
            case 0: text += kMarkup[Below(std::size(kMarkup))]; break;
            case 1: text += L'<' + Text(4) + (Below(2) == 0 ? L">" : L"/>"); break;
            case 2: text += L'<' + Text(3) + L' ' + Text(3) + L"='" + Text(4) + L"'>"; break;
            case 3: text += L"</" + Text(3) + L'>'; break;
            default: text += Text(8);
            }
        }
        return text;
    }

    uint32_t Bits() { return m_random(); }

private:
    std::mt19937 m_random;
};

}  // namespace kx::XMLParse
