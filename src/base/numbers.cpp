#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "base/format.h"
#include "base/text.h"

namespace kx {
namespace {

// A text with its leading blanks and its sign taken off.
struct Unsigned {
    std::wstring_view text;
    bool negative;
};

Unsigned TakeSign(std::wstring_view _text) noexcept {
    _text.remove_prefix(std::min(_text.find_first_not_of(L" \t\n\v\f\r"), _text.size()));
    const bool negative = _text.starts_with(L'-');
    if (negative || _text.starts_with(L'+')) _text.remove_prefix(1);
    return {_text, negative};
}

bool HasHexPrefix(std::wstring_view _text) noexcept {
    return _text.size() > 2 && StartsWithNoCase(_text, L"0x") && HexDigitValue(_text[2]) >= 0;
}

// Saturates. Without a digit the rest is `_original`.
Parsed<uint64_t> ParseDigits(std::wstring_view _text, int _base, std::wstring_view _original) noexcept {
    if ((_base == 0 || _base == 16) && HasHexPrefix(_text)) {
        _text.remove_prefix(2);
        _base = 16;
    } else if (_base == 0) {
        _base = _text.starts_with(L'0') ? 8 : 10;
    }
    uint64_t value = 0;
    size_t count = 0;
    for (; count < _text.size(); ++count) {
        const int digit = HexDigitValue(_text[count]);
        if (digit < 0 || digit >= _base) break;
        value = value > (UINT64_MAX - digit) / _base ? UINT64_MAX : value * _base + digit;
    }
    return {value, count == 0 ? _original : _text.substr(count)};
}

// The start of the text that could belong to a number.
std::string NumberCharacters(std::wstring_view _text) {
    const std::wstring_view part = _text.substr(0, _text.find_first_not_of(L"0123456789.+-abcdefinptyABCDEFINPTY"));
    std::string narrow(part.size(), '\0');
    std::transform(part.begin(), part.end(), narrow.begin(), [](wchar_t _c) { return static_cast<char>(_c); });
    return narrow;
}

// What a number that no double can hold stands for: infinity, or 0 when it is too small.
double OutOfRangeValue(std::wstring_view _number, bool _hexadecimal) noexcept {
    const std::wstring_view digits = _number.substr(0, _number.find_first_of(_hexadecimal ? L"pP" : L"eE"));
    const auto point = static_cast<double>(std::min(digits.find(L'.'), digits.size()));
    const auto firstDigit = static_cast<double>(digits.find_first_not_of(L"0."));
    const auto exponent = ParseInt64(_number.substr(std::min(digits.size() + 1, _number.size()))).value;
    return (point - firstDigit) * (_hexadecimal ? 4 : 1) + static_cast<double>(exponent) > 0 ? HUGE_VAL : 0.0;
}

std::wstring GroupsOfThree(uint64_t _number) {
    std::wstring text = std::to_wstring(_number);
    for (size_t end = text.size(); end > 3; end -= 3) text.insert(end - 3, 1, L' ');
    return text;
}

}  // namespace

int64_t RoundToInt64(double _value) noexcept {
    constexpr double kLimit = 0x1p63;
    if (std::isnan(_value)) return 0;
    if (_value >= kLimit) return INT64_MAX;
    if (_value <= -kLimit) return INT64_MIN;
    const auto whole = static_cast<int64_t>(_value);
    const double fraction = _value - static_cast<double>(whole);
    return whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
}

int RoundToInt(double _value) noexcept {
    return static_cast<int>(std::clamp<int64_t>(RoundToInt64(_value), INT_MIN, INT_MAX));
}

Parsed<double> ParseDouble(std::wstring_view _text) {
    auto [text, negative] = TakeSign(_text);
    if (text.starts_with(L'-')) return {0.0, _text};
    const bool hexadecimal = HasHexPrefix(text);
    if (hexadecimal) text.remove_prefix(2);

    const std::string narrow = NumberCharacters(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value,
                                              hexadecimal ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::invalid_argument) return {0.0, _text};
    const auto length = static_cast<size_t>(end - narrow.data());
    if (error == std::errc::result_out_of_range) value = OutOfRangeValue(text.substr(0, length), hexadecimal);
    return {negative ? -value : value, text.substr(length)};
}

Parsed<int64_t> ParseInt64(std::wstring_view _text, int _base) noexcept {
    const auto [text, negative] = TakeSign(_text);
    const auto [magnitude, rest] = ParseDigits(text, _base, _text);
    if (magnitude > uint64_t{INT64_MAX}) return {negative ? INT64_MIN : INT64_MAX, rest};
    const auto value = static_cast<int64_t>(magnitude);
    return {negative ? -value : value, rest};
}

Parsed<uint64_t> ParseUInt64(std::wstring_view _text, int _base) noexcept {
    const auto [text, negative] = TakeSign(_text);
    const auto [magnitude, rest] = ParseDigits(text, _base, _text);
    return {negative ? 0 - magnitude : magnitude, rest};
}

int64_t Str2Int64(std::wstring_view _text) {
    constexpr std::wstring_view kSuffixes = L"kmgt";
    constexpr double kFactors[] = {1e3, 1e6, 1e9, 1e12};
    const auto [value, rest] = ParseDouble(_text);
    const size_t suffix = rest.empty() ? kSuffixes.size() : kSuffixes.find(ToLower(rest.front()));
    return RoundToInt64(suffix < kSuffixes.size() ? value * kFactors[suffix] : value);
}

double Str2Double(std::wstring_view _text) {
    const auto [value, rest] = ParseDouble(_text);
    return rest.starts_with(L'%') ? value / 100 : value;
}

std::optional<bool> ParseBoolWord(std::wstring_view _text) noexcept {
    constexpr std::pair<std::wstring_view, bool> kWords[] = {
        {L"0", false}, {L"false", false}, {L"off", false}, {L"no", false},
        {L"1", true},  {L"true", true},   {L"on", true},   {L"yes", true},
    };
    const std::wstring_view trimmed = Trim(_text);
    for (const auto& [word, meaning] : kWords) {
        if (EqualsNoCase(trimmed, word)) return meaning;
    }
    return std::nullopt;
}

bool Str2Bool(std::wstring_view _text) {
    const std::optional<bool> word = ParseBoolWord(_text);
    return word ? *word : ParseDouble(_text).value > 0;
}

std::wstring Bytes2Str(uint64_t _bytes) {
    constexpr uint64_t kStep = 1024;
    constexpr const wchar_t* kUnits[] = {L" KB", L" MB", L" GB", L" TB"};
    if (_bytes < kStep) return std::to_wstring(_bytes) + L" Bytes";

    size_t unit = 0;
    for (; _bytes >= kStep * kStep && unit + 1 < std::size(kUnits); ++unit) {
        _bytes = _bytes / kStep + (_bytes % kStep >= kStep / 2 ? 1 : 0);
    }
    const uint64_t whole = _bytes / kStep;
    std::wstring text = unit + 1 == std::size(kUnits) ? GroupsOfThree(whole) : std::to_wstring(whole);
    const auto thousandths = static_cast<unsigned>((_bytes % kStep * 1000 + kStep / 2) / kStep);
    if (thousandths != 0) text += Format(L".%03u", thousandths);
    return text + kUnits[unit];
}

}  // namespace kx
