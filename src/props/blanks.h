// What the XML reader and the name=value reader take for white space. Any thread.
#pragma once

#include <string_view>

namespace kx::XMLParse {

// The top of the 16-bit range counts too, so that a byte-order mark is skipped.
constexpr bool IsLayout(wchar_t _character) noexcept {
    constexpr wchar_t kFirstIgnored = 0xFDEF;
    return _character == L'\t' || _character == L'\n' || _character == L'\r' || _character >= kFirstIgnored;
}

constexpr bool IsBlank(wchar_t _character) noexcept {
    return _character == L' ' || IsLayout(_character);
}

constexpr bool IsQuote(wchar_t _character) noexcept {
    return _character == L'\'' || _character == L'"';
}

using CharacterClass = bool (*)(wchar_t) noexcept;

constexpr std::wstring_view SkipBlanks(std::wstring_view _text, CharacterClass _isBlank = IsBlank) noexcept {
    while (!_text.empty() && _isBlank(_text.front())) _text.remove_prefix(1);
    return _text;
}

constexpr std::wstring_view SkipBlanksBack(std::wstring_view _text, CharacterClass _isBlank = IsBlank) noexcept {
    while (!_text.empty() && _isBlank(_text.back())) _text.remove_suffix(1);
    return _text;
}

// Cuts off and returns the start of the text, up to its first character of the class.
constexpr std::wstring_view TakeUntil(std::wstring_view& _text, CharacterClass _ends) noexcept {
    size_t length = 0;
    while (length < _text.size() && !_ends(_text[length])) ++length;
    const std::wstring_view taken = _text.substr(0, length);
    _text.remove_prefix(length);
    return taken;
}

// The first place of the character outside quotes, or npos. An unclosed quote runs to the end.
constexpr size_t FindUnquoted(std::wstring_view _text, wchar_t _wanted) noexcept {
    wchar_t quote = 0;
    for (size_t at = 0; at < _text.size(); ++at) {
        const wchar_t character = _text[at];
        if (quote != 0) {
            quote = character == quote ? L'\0' : quote;
        } else if (IsQuote(character)) {
            quote = character;
        } else if (character == _wanted) {
            return at;
        }
    }
    return std::wstring_view::npos;
}

}  // namespace kx::XMLParse
