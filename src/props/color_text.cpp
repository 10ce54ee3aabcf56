/*
 * Turns colours into text and back. A Color has alpha in its top byte, then blue, green and red,
 * while written numbers have red above blue, so numbers pass through SwapRedAndBlue in both
 * directions and the table of names does not. Reading shortens the text first, then splits off the
 * bracketed alpha, and tries names before numbers.
 */
#include "props/color_text.h"

#include <algorithm>

#include "base/format.h"
#include "base/numbers.h"
#include "base/text.h"

namespace kx::XMLParse {
namespace {

constexpr DWORD kOpaque = 255;
constexpr int kAlphaShift = 24;
constexpr DWORD kColorBits = 0xFFFFFF;
constexpr size_t kLongestText = 63;

// The value has the order of Color's low 24 bits, Red being 0x0000FF, so it is compared and stored
// without a swap.
struct NamedColor {
    const wchar_t* name;
    DWORD bgr;
};

// A colour is written with the first of its names.
constexpr NamedColor kNamedColors[] = {
    {L"Black", 0x000000},     {L"Maroon", 0x000080},         {L"Red", 0x0000FF},
    {L"OrangeRed", 0x0045FF}, {L"Green", 0x008000},          {L"Olive", 0x008080},
    {L"Orange", 0x00A5FF},    {L"Lime", 0x00FF00},           {L"Yellow", 0x00FFFF},
    {L"Brown", 0x13458B},     {L"Navy", 0x800000},           {L"Purple", 0x800080},
    {L"Teal", 0x808000},      {L"Grey", 0x808080},           {L"Pink", 0x8080FF},
    {L"Silver", 0xC0C0C0},    {L"Blue", 0xFF0000},           {L"Magenta", 0xFF00FF},
    {L"Aqua", 0xFFFF00},      {L"cyan", 0xFFFF00},           {L"White", 0xFFFFFF},
    {L"QN", 0x8A5406},        {L"quintara", 0x8A5406},       {L"QNL", 0xB29000},
    {L"qnlight", 0xB29000},   {L"quintara-light", 0xB29000},
};

// Alpha and green stay in place: 0x80FF8800 becomes 0x800088FF, and a second call turns it back.
constexpr DWORD SwapRedAndBlue(DWORD _color) {
    return (_color & 0xFF00FF00) | ((_color & 0xFF) << 16) | ((_color >> 16) & 0xFF);
}

// A fraction of 1, or a number of 255.
DWORD AlphaFromText(std::wstring_view _text) {
    const auto [number, rest] = ParseDouble(_text);
    // The point must lie within the parsed number. It makes 1.0 the full 255, while a plain 1
    // stays 1 of 255.
    const bool hasPoint = _text.find(L'.') < _text.size() - rest.size();
    return std::clamp<int>(RoundToInt(number < 1.0 || hasPoint ? number * kOpaque : number), 0, kOpaque);
}

// "#F80", "FF8800", "0x80FF8800" or a number in C's notation. Its length, with a "0x", tells the form.
DWORD ColorFromNumber(std::wstring_view _text, DWORD _alpha) {
    const bool hasHash = _text.starts_with(L'#');
    // Two leading hex digits choose base 16, so 255 is read as 0x255. The x in 0x80FF8800 fails
    // this test, and base 0 leaves the choice to the prefix.
    const bool bareHex = hasHash || (_text.size() >= 2 && HexDigitValue(_text[0]) >= 0 && HexDigitValue(_text[1]) >= 0);
    _text.remove_prefix(hasHash ? 1 : 0);
    const auto [value, rest] = ParseUInt64(_text, bareHex ? 16 : 0);
    // No digits were read: the result is transparent black, whatever alpha the bracket gave.
    if (rest.size() == _text.size()) return 0;
    // A missing 0x is counted as if it were there, so F80 and 0xF80 both have length 5.
    const size_t length = _text.size() - rest.size() + (bareHex ? 2 : 0);
    auto number = static_cast<DWORD>(value);
    if (length <= std::wstring_view(L"0xRGB").size()) {
        // 0xF80 is spread to 0xF0800, and the multiplication doubles each digit: 0xFF8800.
        number = ((number & 0xF00) << 8 | (number & 0xF0) << 4 | (number & 0xF)) * 0x11;
    }
    // A longer number brings its own alpha, and the bracket's is then ignored.
    if (length <= std::wstring_view(L"0xRRGGBB").size()) number = (number & kColorBits) | _alpha << kAlphaShift;
    return SwapRedAndBlue(number);
}

}  // namespace

std::wstring ColorToText(Color _color) {
    const DWORD bgr = _color.abgr & kColorBits;
    const DWORD alpha = _color.abgr >> kAlphaShift;
    const NamedColor* named = std::ranges::find(kNamedColors, bgr, &NamedColor::bgr);
    const std::wstring text = named != std::end(kNamedColors) ? named->name : Format(L"#%06X", SwapRedAndBlue(bgr));
    return alpha == kOpaque ? text : text + Format(L"(%d)", alpha);
}

Color ColorFromText(std::wstring_view _text) {
    _text = _text.substr(0, kLongestText);
    // The search starts at the second character to spare a leading '#'. Red;Blue is cut to Red.
    _text = _text.substr(0, _text.find_first_of(L"~!@#$%^&*+=|\\/,;`", 1));

    const size_t bracket = _text.find(L'(');
    const bool hasAlpha = bracket != std::wstring_view::npos;
    const DWORD alpha = hasAlpha ? AlphaFromText(_text.substr(bracket + 1)) : kOpaque;
    _text = _text.substr(0, bracket);

    if (_text.empty() || EqualsNoCase(_text, L"Default")) return {hasAlpha ? alpha << kAlphaShift : 0};
    if (EqualsNoCase(_text, L"Transparent")) return {};
    for (const NamedColor& named : kNamedColors) {
        if (EqualsNoCase(_text, named.name)) return {named.bgr | alpha << kAlphaShift};
    }
    return {ColorFromNumber(_text, alpha)};
}

}  // namespace kx::XMLParse
