// Typed values as text and back. Reading never fails: what is not understood gives zero. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "props/value.h"

namespace kx::XMLParse {

// Fixed-point form. With three decimals or more, trailing zeros are cut down to one digit after the point.
// A negative number of decimals stands for six.
[[nodiscard]] std::wstring DoubleToText(double _value, int _decimals = -1);

// Empty for PlainText.
[[nodiscard]] std::wstring ValueToText(const Value& _value);

// Integers follow C's base prefixes, take "true" as 1 and are scaled by a K, M or G (64-bit ones also by a T).
template <class T>
[[nodiscard]] T ValueFromText(std::wstring_view _text) = delete;
template <>
bool ValueFromText(std::wstring_view _text);
template <>
int ValueFromText(std::wstring_view _text);
template <>
DWORD ValueFromText(std::wstring_view _text);
template <>
int64_t ValueFromText(std::wstring_view _text);
template <>
uint64_t ValueFromText(std::wstring_view _text);
template <>
NumberWithUnit ValueFromText(std::wstring_view _text);
template <>
double ValueFromText(std::wstring_view _text);
template <>
GUID ValueFromText(std::wstring_view _text);
template <>
FourCCValue ValueFromText(std::wstring_view _text);
template <>
Color ValueFromText(std::wstring_view _text);
template <>
SYSTEMTIME ValueFromText(std::wstring_view _text);

}  // namespace kx::XMLParse
