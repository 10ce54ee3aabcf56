#include "log/log_text.h"

#include <algorithm>
#include <cwchar>
#include <span>
#include <string_view>

#include "base/format.h"

namespace kx {
namespace {

constexpr std::wstring_view kDigits = L"0123456789ABCDEF";
constexpr size_t kCodeLength = 4;  // "\x00"

// C0, DEL and C1: what grep and an editor take for binary. Tabs and line breaks stay only where the module's own
// format lays its text out with them, such as the system information's head; a host's name or text that holds one
// could otherwise start what looks like a line of its own.
constexpr bool IsShownByCode(wchar_t _character, bool _keepsLayout) noexcept {
    const bool isLayout = _character == L'\t' || _character == L'\n' || _character == L'\r';
    return (_character < L' ' && !(isLayout && _keepsLayout)) || (_character >= 0x7F && _character < 0xA0);
}

size_t ReadableLength(std::wstring_view _text, bool _keepsLayout) noexcept {
    const auto shown = std::ranges::count_if(_text, [=](wchar_t _c) { return IsShownByCode(_c, _keepsLayout); });
    return _text.size() + static_cast<size_t>(shown) * (kCodeLength - 1);
}

// The buffer holds the text and room for what it grows by, and its zero. Works from the end, so nothing is copied.
void MakeReadable(std::span<wchar_t> _buffer, size_t _length, size_t _readableLength, bool _keepsLayout) noexcept {
    _buffer[_readableLength] = L'\0';
    for (size_t from = _length, to = _readableLength; from > 0;) {
        const wchar_t character = _buffer[--from];
        if (!IsShownByCode(character, _keepsLayout)) {
            _buffer[--to] = character;
            continue;
        }
        _buffer[--to] = kDigits[character & 0xF];
        _buffer[--to] = kDigits[(character >> 4) & 0xF];
        _buffer[--to] = L'x';
        _buffer[--to] = L'\\';
    }
}

}  // namespace

// The buffer is left as it is: it is formatted into at once.
LogText::LogText(const wchar_t* _format, va_list _arguments) noexcept {
    m_text = m_usual.data();
    // The arguments may be read twice: once into the buffer, and again when the line is longer.
    va_list again;
    va_copy(again, _arguments);
    const bool keepsLayout = std::wcspbrk(_format, L"\t\r\n") != nullptr;
    const int length = FormatInto(m_usual, _format, _arguments);
    const size_t held = length >= 0 ? static_cast<size_t>(length) : m_usual.size() - 1;
    if (length >= 0) {
        const size_t readable = ReadableLength({m_usual.data(), held}, keepsLayout);
        if (readable < m_usual.size()) {
            MakeReadable(m_usual, held, readable, keepsLayout);
            va_end(again);
            return;
        }
    }
    try {
        m_long = FormatV(_format, again);
        const size_t formatted = m_long.size();
        const size_t readable = ReadableLength(m_long, keepsLayout);
        m_long.resize(readable);
        MakeReadable({m_long.data(), readable + 1}, formatted, readable, keepsLayout);
        m_text = m_long.c_str();
    } catch (...) {
        // What the buffer holds of the line, with each character that would need more room as a '?'.
        std::replace_if(
            m_usual.begin(), m_usual.begin() + static_cast<ptrdiff_t>(held),
            [=](wchar_t _character) { return IsShownByCode(_character, keepsLayout); }, L'?');
    }
    va_end(again);
}

}  // namespace kx
