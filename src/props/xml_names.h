// Which names the XML writer can write so that the reader gives them back. The tree refuses the others when they are
// set, so that a written tree never reads back as other nodes. Any thread.
#pragma once

#include <algorithm>
#include <string_view>

#include "props/blanks.h"
#include "props/path.h"

namespace kx::XMLParse {

// Control characters, and what the reader takes for blanks, quotes or the end of a tag.
constexpr bool EndsAttributeName(wchar_t _character) noexcept {
    return _character < L' ' || IsBlank(_character) || IsQuote(_character) || _character == L'=' || _character == L'>';
}

// An attribute may have an empty name: it is written =''.
constexpr bool IsWritableAttributeName(std::wstring_view _name) noexcept {
    return std::ranges::none_of(_name, EndsAttributeName);
}

// The reader takes these for a line break and a tab in a text, in any case, and keeps nothing of their content.
constexpr bool IsMarkupName(std::wstring_view _name) noexcept {
    const auto is = [&](std::wstring_view _markup) {
        return std::ranges::equal(_name, _markup, [](wchar_t _left, wchar_t _right) {
            return (_left >= L'A' && _left <= L'Z' ? _left - L'A' + L'a' : _left) == _right;
        });
    };
    return is(L"br") || is(L"tab");
}

// An element's name also ends where the reader ends a tag's name, and must not make a comment, an instruction or a
// character-data section of the tag, nor markup of a text.
constexpr bool IsWritableElementName(std::wstring_view _name) noexcept {
    constexpr std::wstring_view kEndsName = L",/;<\\";
    const auto endsName = [&](wchar_t _character) {
        return EndsAttributeName(_character) || kEndsName.find(_character) != std::wstring_view::npos;
    };
    return !_name.empty() && !_name.starts_with(L'!') && !_name.starts_with(L'?') &&
           std::ranges::none_of(_name, endsName) && !IsMarkupName(_name);
}

// Whether a walk that creates the path's nodes may make each of them: the parts before the last name elements, the last
// an element or an attribute.
enum class LastPart { Element, Attribute };
inline bool IsCreatablePath(std::wstring_view _path, LastPart _last) noexcept {
    for (PathParser parser(_path);;) {
        const PathItem item = parser.Next();
        if (parser.AtEnd()) {
            return _last == LastPart::Element ? IsWritableElementName(item.name) : IsWritableAttributeName(item.name);
        }
        if (!IsWritableElementName(item.name)) return false;
    }
}

}  // namespace kx::XMLParse
