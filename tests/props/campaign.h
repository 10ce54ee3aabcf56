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

    uint32_t Bits() { return m_random(); }

private:
    std::mt19937 m_random;
};

}  // namespace kx::XMLParse
