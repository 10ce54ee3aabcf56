#include "base/text.h"

#include <algorithm>

#include "com/windows.h"

namespace kx {
namespace {

bool IsSameLetter(wchar_t _left, wchar_t _right) noexcept {
    return ToLower(_left) == ToLower(_right);
}

template <class Text>
int Length(Text _text) noexcept {
    return static_cast<int>(std::min<size_t>(_text.size(), INT_MAX));
}

}  // namespace

std::wstring_view Trim(std::wstring_view _text, std::wstring_view _blanks) noexcept {
    _text.remove_prefix(std::min(_text.find_first_not_of(_blanks), _text.size()));
    return _text.substr(0, _text.find_last_not_of(_blanks) + 1);
}

std::wstring ToLower(std::wstring_view _text) {
    std::wstring lower(_text);
    for (wchar_t& character : lower) character = ToLower(character);
    return lower;
}

bool EqualsNoCase(std::wstring_view _left, std::wstring_view _right) noexcept {
    return std::equal(_left.begin(), _left.end(), _right.begin(), _right.end(), IsSameLetter);
}

bool StartsWithNoCase(std::wstring_view _text, std::wstring_view _prefix) noexcept {
    return EqualsNoCase(_text.substr(0, _prefix.size()), _prefix);
}

bool ContainsNoCase(std::wstring_view _text, std::wstring_view _part) noexcept {
    return _part.empty() ||
           std::search(_text.begin(), _text.end(), _part.begin(), _part.end(), IsSameLetter) != _text.end();
}

bool EqualsInAnyCase(std::wstring_view _left, std::wstring_view _right) noexcept {
    if (_left == _right) return true;
    return _left.size() == _right.size() &&
           CompareStringOrdinal(_left.data(), Length(_left), _right.data(), Length(_right), TRUE) == CSTR_EQUAL;
}

bool EqualsInUserLocale(std::wstring_view _left, std::wstring_view _right) noexcept {
    if (_left == _right) return true;
    if (_left.empty() || _right.empty()) return false;
    return CompareStringW(LOCALE_USER_DEFAULT, 0, _left.data(), Length(_left), _right.data(), Length(_right)) ==
           CSTR_EQUAL;
}

std::wstring Widen(std::string_view _text) {
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, _text.data(), Length(_text), nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, _text.data(), Length(_text), wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Narrow(std::wstring_view _text) {
    const auto convert = [&](char* _out, size_t _size) {
        return WideCharToMultiByte(CP_UTF8, 0, _text.data(), Length(_text), _out, static_cast<int>(_size), nullptr,
                                   nullptr);
    };
    std::string narrow(convert(nullptr, 0), '\0');
    convert(narrow.data(), narrow.size());
    return narrow;
}

std::vector<std::wstring> Str_SplitPath(std::wstring_view _text) {
    std::vector<std::wstring> pieces;
    while (!_text.empty()) {
        const std::wstring_view piece = _text.substr(0, _text.find(kPathSeparator));
        pieces.emplace_back(piece);
        _text.remove_prefix(std::min(piece.size() + kPathSeparator.size(), _text.size()));
    }
    return pieces;
}

std::vector<std::wstring> Str_SplitAtRuns(std::wstring_view _text, std::wstring_view _separators) {
    std::vector<std::wstring> items;
    while (!_text.empty()) {
        const std::wstring_view item = _text.substr(0, _text.find_first_of(_separators));
        items.emplace_back(item);
        _text.remove_prefix(std::min(_text.find_first_not_of(_separators, item.size()), _text.size()));
    }
    return items;
}

std::vector<std::wstring> Str_SplitList(std::wstring_view _text) {
    return Str_SplitAtRuns(_text, L" \t\r\n,;");
}

size_t HexStr2Bytes(std::wstring_view _text, std::span<uint8_t> _bytes) noexcept {
    std::fill(_bytes.begin(), _bytes.end(), uint8_t{0});
    size_t digits = 0;
    for (const wchar_t character : _text) {
        if (digits == 2 * _bytes.size()) break;
        const int value = HexDigitValue(character);
        if (value < 0) continue;
        _bytes[digits / 2] |= static_cast<uint8_t>(digits % 2 == 0 ? value << 4 : value);
        ++digits;
    }
    return digits / 2;
}

std::wstring Bytes2HexStr(std::span<const uint8_t> _bytes) {
    constexpr std::wstring_view kDigits = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(2 * _bytes.size());
    for (const uint8_t byte : _bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

}  // namespace kx
