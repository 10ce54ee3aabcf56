// Comparing, cutting and converting wide texts. Any thread may call these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

constexpr std::wstring_view kBlanks = L" \r\n\t";
constexpr std::wstring_view kPathSeparator = L"::";

std::wstring_view Trim(std::wstring_view _text, std::wstring_view _blanks = kBlanks) noexcept;

// Case is that of "A" to "Z" only, whatever locale the host has set.
constexpr wchar_t ToLower(wchar_t _character) noexcept {
    return _character >= L'A' && _character <= L'Z' ? static_cast<wchar_t>(_character + (L'a' - L'A')) : _character;
}
std::wstring ToLower(std::wstring_view _text);
bool EqualsNoCase(std::wstring_view _left, std::wstring_view _right) noexcept;
bool StartsWithNoCase(std::wstring_view _text, std::wstring_view _prefix) noexcept;
bool ContainsNoCase(std::wstring_view _text, std::wstring_view _part) noexcept;

// Without regard to case in any script, as the system maps each character to upper case; no other rule of a locale
// applies.
bool EqualsInAnyCase(std::wstring_view _left, std::wstring_view _right) noexcept;

// As VarBstrCmp compares in the user's default locale; case matters.
bool EqualsInUserLocale(std::wstring_view _left, std::wstring_view _right) noexcept;

// From and to UTF-8.
std::wstring Widen(std::string_view _text);
std::string Narrow(std::wstring_view _text);

// The pieces between "::". A leading separator gives an empty first piece, a trailing one no last piece.
std::vector<std::wstring> Str_SplitPath(std::wstring_view _text);

// The same for the pieces between runs of any of the separators.
std::vector<std::wstring> Str_SplitAtRuns(std::wstring_view _text, std::wstring_view _separators);

// The same for runs of blanks, commas and semicolons.
std::vector<std::wstring> Str_SplitList(std::wstring_view _text);

// 0 to 15, or -1 for a character that is no hexadecimal digit.
constexpr int HexDigitValue(wchar_t _character) noexcept {
    const wchar_t lower = ToLower(_character);
    if (lower >= L'0' && lower <= L'9') return lower - L'0';
    return lower >= L'a' && lower <= L'f' ? lower - L'a' + 10 : -1;
}

// Zeroes `_bytes` and fills it from the text's hexadecimal digits, skipping all else. Gives the count of whole bytes.
size_t HexStr2Bytes(std::wstring_view _text, std::span<uint8_t> _bytes) noexcept;

// Two upper-case digits for each byte.
std::wstring Bytes2HexStr(std::span<const uint8_t> _bytes);

}  // namespace kx
