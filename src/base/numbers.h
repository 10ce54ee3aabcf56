// Numbers from texts, with "." as the decimal point whatever locale the host has set. Any thread may call these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Half away from zero, saturating; NaN gives 0.
int64_t RoundToInt64(double _value) noexcept;
int RoundToInt(double _value) noexcept;

// A number at the start of a text, and the text behind it. Without a number: 0 and the whole text.
template <class Number>
struct Parsed {
    Number value;
    std::wstring_view rest;
};

// As wcstod reads: blanks, a sign, then a decimal or "0x" number, "inf" or "nan".
Parsed<double> ParseDouble(std::wstring_view _text);

// As wcstoll reads, saturating. Base 0 means hexadecimal after "0x", octal after "0" and else decimal.
Parsed<int64_t> ParseInt64(std::wstring_view _text, int _base = 10) noexcept;

// As wcstoull reads, saturating; a minus sign negates modulo 2^64.
Parsed<uint64_t> ParseUInt64(std::wstring_view _text, int _base = 10) noexcept;

// A number, times the power of 1000 of a K, M, G or T right behind it, rounded.
int64_t Str2Int64(std::wstring_view _text);

// A number, divided by 100 when "%" follows.
double Str2Double(std::wstring_view _text);

// The meaning of "0", "false", "off", "no", "1", "true", "yes" or "on", trimmed and in any case.
std::optional<bool> ParseBoolWord(std::wstring_view _text) noexcept;

// One of those words, or else whether the text's number is above 0.
bool Str2Bool(std::wstring_view _text);

// A byte count for people: "1023 Bytes", "1.500 KB".
std::wstring Bytes2Str(uint64_t _bytes);

}  // namespace kx
