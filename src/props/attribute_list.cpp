/*
 * Cuts names and values off the front of one view, so that parsing copies no text, and quotes
 * single values for such a list.
 */
#include "props/attribute_list.h"

#include <algorithm>

#include "props/blanks.h"

namespace kx::XMLParse {
namespace {

bool EndsName(wchar_t _character) noexcept {
    return _character == L'=' || IsBlank(_character);
}

// The text must not be empty. An unclosed quote runs to the end: with 'ab alone, close becomes the
// size, 3, and the value is ab.
std::wstring_view TakeValue(std::wstring_view& _text) {
    if (!IsQuote(_text.front())) return TakeUntil(_text, IsBlank);
    const size_t close = std::min(_text.find(_text.front(), 1), _text.size());
    const std::wstring_view value = _text.substr(1, close - 1);
    _text.remove_prefix(std::min(close + 1, _text.size()));
    return value;
}

}  // namespace

std::vector<AttributePair> ParseAttributeList(std::wstring_view _text) {
    std::vector<AttributePair> pairs;
    while (!(_text = SkipBlanks(_text)).empty()) {
        const std::wstring_view name = TakeUntil(_text, EndsName);
        _text = SkipBlanks(_text);
        // The name is already cut off, so the loop moves on: in a b=1 the word a is dropped and b
        // is read next.
        if (!_text.starts_with(L'=')) continue;
        _text = SkipBlanks(_text.substr(1));
        if (!_text.empty()) pairs.push_back({name, TakeValue(_text)});
    }
    return pairs;
}

std::wstring QuoteValue(std::wstring_view _value) {
    std::wstring value(_value);
    if (value.find(L'\'') == std::wstring::npos) return L'\'' + value + L'\'';
    std::ranges::replace(value, L'"', L'\'');
    return L'"' + value + L'"';
}

}  // namespace kx::XMLParse
