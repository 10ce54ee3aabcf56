/*
 * Converts the typed values of attributes to text and back. ValueToText passes the variant to
 * Renderer, which picks the form by type, and the ValueFromText specialisations parse each type on
 * its own. PlainText and Elapsed can be written but have no reader. The two directions depend on
 * each other: the prefixes and digit counts that the writer chooses are what the reader uses to
 * tell the forms apart, so a change to one side needs a look at the other.
 */
#include "props/value_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <limits>
#include <span>

#include "base/clock.h"
#include "base/format.h"
#include "base/numbers.h"
#include "base/text.h"
#include "media/fourcc.h"
#include "props/color_text.h"
#include "props/date_time_text.h"

namespace kx::XMLParse {
namespace {

// Unsigned arithmetic, so that a product wraps.
template <class T>
T IntegerFromText(std::wstring_view _text) {
    if (EqualsNoCase(_text, L"true")) return 1;
    const auto [signedNumber, rest] = ParseInt64(_text, 0);
    // Only uint64_t is parsed unsigned, as its upper half does not fit a signed number. The other
    // types go through int64_t, which also takes a minus sign.
    uint64_t number = std::same_as<T, uint64_t> ? ParseUInt64(_text, 0).value : static_cast<uint64_t>(signedNumber);
    constexpr std::wstring_view kSuffixes = sizeof(T) == sizeof(uint64_t) ? L"KMGT" : L"KMG";
    // The position of the suffix plus one is the number of times to multiply by 1000: "2M" finds
    // position 1, multiplies twice and gives 2000000. For any other character find gives npos, and
    // adding one wraps it to 0, so the number stays as it is. Only capitals count.
    for (size_t thousands = rest.empty() ? 0 : kSuffixes.find(rest.front()) + 1; thousands > 0; --thousands) {
        number *= 1000;
    }
    // Narrow types keep the low 32 bits: "5G" as a DWORD gives 705032704.
    return static_cast<T>(number);
}

// The point is '.' whatever locale the host has set.
std::wstring FixedPoint(double _value, int _decimals) {
    // The largest double has 309 digits before the point. With a sign and the point that is 311
    // characters, and this comes to 308 + 4 = 312, so to_chars has room for every value and its
    // error code is not looked at. The number of decimals must not be negative.
    constexpr size_t kLongestWholePart = std::numeric_limits<double>::max_exponent10 + sizeof("-0.");
    std::string text(kLongestWholePart + static_cast<size_t>(_decimals), '\0');
    char* end = std::to_chars(text.data(), text.data() + text.size(), _value, std::chars_format::fixed, _decimals).ptr;
    return {text.data(), end};
}

// Takes pairs of hexadecimal digits and skips whatever else there is.
GUID GuidFromText(std::wstring_view _text) {
    std::array<uint8_t, sizeof(GUID)> bytes{};
    size_t count = 0;
    while (count < bytes.size() && _text.size() >= 2) {
        // Braces and dashes make no pair and are dropped one character at a time, so the digits
        // are found with or without them.
        const bool isPair = HexStr2Bytes(_text.substr(0, 2), std::span(bytes).subspan(count, 1)) == 1;
        count += isPair ? 1 : 0;
        _text.remove_prefix(isPair ? 2 : 1);
    }
    // Fewer than 16 pairs give the zero GUID; text after the sixteenth pair is ignored.
    if (count < bytes.size()) return {};
    // The text has the three leading fields high byte first.
    std::reverse(&bytes[0], &bytes[4]);
    // The two 16-bit fields are turned in the same way: "00112233-4455-6677" becomes the bytes 33
    // 22 11 00 55 44 77 66. The last eight bytes keep the order of the text.
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
    return std::bit_cast<GUID>(bytes);
}

constexpr size_t kFourCCLength = sizeof(DWORD);

// A code that is neither four characters nor named is written in hexadecimal, with a third digit where two would make
// it look like four characters ("0x10").
std::wstring FourCCText(DWORD _code) {
    std::wstring text = FourCCToText(_code);
    // HexadecimalFourCC takes four characters as a code in themselves, so "0x10" would come back
    // as those characters. Code 0x10 is therefore written "0x010". A code really made of the
    // characters "0x10" is above 0xFF and stays as it is.
    return text.size() == kFourCCLength && text.starts_with(L"0x") && _code <= 0xFF ? Format(L"0x%03X", _code) : text;
}

std::optional<DWORD> HexadecimalFourCC(std::wstring_view _text) {
    if (_text.size() == kFourCCLength || !(_text.starts_with(L"0x") || _text.starts_with(L"0X"))) return std::nullopt;
    const std::wstring_view digits = _text.substr(2);
    // One bad digit refuses the whole text, which FourCCFromText then tries as a name or as four
    // characters.
    if (digits.empty() || !std::ranges::all_of(digits, [](wchar_t _digit) { return HexDigitValue(_digit) >= 0; })) {
        return std::nullopt;
    }
    const auto [number, rest] = ParseUInt64(digits, 16);
    return number <= 0xFFFFFFFF ? std::optional(static_cast<DWORD>(number)) : std::nullopt;
}

DWORD FourCCFromText(std::wstring_view _text) {
    if (const std::optional<DWORD> code = HexadecimalFourCC(_text)) return *code;
    constexpr std::wstring_view kSpellings[] = {L"YUY2", L"YVYU", L"UYVY", L"YV12", L"HDYC", L"I420",
                                                L"Y422", L"NV12", L"Y444", L"v210", L"r210", L"MJPG"};
    // Every name that the writer gives, so that each code comes back.
    if (const std::optional<uint32_t> named = FourCCOfName(_text)) return *named;
    for (const std::wstring_view spelling : kSpellings) {
        // The case of a letter is part of the code, so "yuy2" must become "YUY2" and "V210" must
        // become "v210" before the bytes are taken.
        if (EqualsNoCase(_text, spelling)) _text = spelling;
    }
    std::array<char, sizeof(DWORD)> code{};
    constexpr int kLength = code.size();
    // The length is tested first because the conversion reads exactly four characters. Characters
    // that need more than four bytes in the thread's code page do not fit, and the result is then
    // 0.
    const bool converted =
        _text.size() == code.size() &&
        WideCharToMultiByte(CP_THREAD_ACP, 0, _text.data(), kLength, code.data(), kLength, nullptr, nullptr) == kLength;
    // The first character lands in the lowest byte: "NV12" gives 0x3231564E.
    return converted ? std::bit_cast<DWORD>(code) : 0;
}

// std::visit must find a call for every alternative, so a type added to Value needs an overload
// here.
struct Renderer {
    std::wstring operator()(PlainText) const { return {}; }
    std::wstring operator()(bool _value) const { return _value ? L"true" : L"false"; }
    std::wstring operator()(int _value) const { return Format(L"%d", _value); }
    std::wstring operator()(DWORD _value) const { return Format(L"0x%08X", _value); }
    std::wstring operator()(int64_t _value) const { return Format(L"%I64d", _value); }
    std::wstring operator()(uint64_t _value) const { return Format(L"0x%016I64X", _value); }
    std::wstring operator()(double _value) const { return DoubleToText(_value); }
    std::wstring operator()(FourCCValue _value) const { return FourCCText(_value.code); }
    std::wstring operator()(Color _value) const { return ColorToText(_value); }
    std::wstring operator()(const SYSTEMTIME& _value) const { return DateTimeToText(_value); }

    std::wstring operator()(Elapsed _value) const {
        // Worked out at the moment of writing, so the same value gives a larger number later. The
        // cast keeps the fraction of a second.
        return DoubleToText(static_cast<double>(Elapsed::FromNow().since - _value.since) / kTicksPerSecond);
    }

    std::wstring operator()(const GUID& _value) const {
        // The sizeof counts the closing null as well, which StringFromGUID2 also needs room for.
        std::array<wchar_t, sizeof("{00000000-0000-0000-0000-000000000000}")> text{};
        StringFromGUID2(_value, text.data(), static_cast<int>(text.size()));
        return text.data();
    }

    std::wstring operator()(const NumberWithUnit& _value) const {
        switch (_value.unit) {
        case Unit::Points: return Format(L"%dpt", RoundToInt(_value.number));
        case Unit::Pixels: return Format(L"%dpx", RoundToInt(_value.number));
        // FixedPoint does not trim zeros, so 12.5 percent is written "12.500%".
        case Unit::Percent: return FixedPoint(_value.number, 3) + L'%';
        default: return FixedPoint(_value.number, 2);
        }
    }
};

}  // namespace

Elapsed Elapsed::FromNow(int64_t _offset) {
    // A positive offset lies in the future and is written as negative seconds until it is reached.
    return {ProcessClock().GetTime() + _offset};
}

std::wstring DoubleToText(double _value, int _decimals) {
    const int decimals = _decimals < 0 ? 6 : _decimals;
    // With six decimals 2.5 starts as "2.500000" and is trimmed to "2.5", while 3 stops at "3.0".
    // With two decimals "2.50" stays whole.
    std::wstring text = FixedPoint(_value, decimals);
    while (decimals >= 3 && text.ends_with(L'0') && !text.ends_with(L".0")) text.pop_back();
    return text;
}

std::wstring ValueToText(const Value& _value) {
    return std::visit(Renderer{}, _value);
}

template <>
bool ValueFromText(std::wstring_view _text) {
    return Str2Bool(_text);
}

template <>
int ValueFromText(std::wstring_view _text) {
    return IntegerFromText<int>(_text);
}

template <>
DWORD ValueFromText(std::wstring_view _text) {
    // A negative number wraps: "-1" gives 0xFFFFFFFF.
    return IntegerFromText<DWORD>(_text);
}

template <>
int64_t ValueFromText(std::wstring_view _text) {
    return IntegerFromText<int64_t>(_text);
}

template <>
uint64_t ValueFromText(std::wstring_view _text) {
    return IntegerFromText<uint64_t>(_text);
}

template <>
double ValueFromText(std::wstring_view _text) {
    return EqualsNoCase(_text, L"true") ? 1.0 : Str2Double(_text);
}

template <>
NumberWithUnit ValueFromText(std::wstring_view _text) {
    constexpr std::pair<std::wstring_view, Unit> kUnits[] = {
        {L"%", Unit::Percent}, {L"px", Unit::Pixels}, {L"pt", Unit::Points}};
    const auto [number, rest] = ParseDouble(_text);
    NumberWithUnit value{number};
    for (const auto& [suffix, unit] : kUnits) {
        // The unit must match in case, and what follows it is ignored. No suffix starts another,
        // so their order does not matter; without a match the unit stays None.
        if (rest.starts_with(suffix)) value.unit = unit;
    }
    return value;
}

template <>
GUID ValueFromText(std::wstring_view _text) {
    return GuidFromText(_text);
}

template <>
FourCCValue ValueFromText(std::wstring_view _text) {
    return {FourCCFromText(_text)};
}

template <>
Color ValueFromText(std::wstring_view _text) {
    return ColorFromText(_text);
}

template <>
SYSTEMTIME ValueFromText(std::wstring_view _text) {
    return DateTimeFromText(_text);
}

}  // namespace kx::XMLParse
