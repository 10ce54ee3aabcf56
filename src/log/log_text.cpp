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
constexpr const wchar_t* kLayout = L"\t\r\n";

constexpr bool IsLayout(wchar_t _character) noexcept {
    return _character == L'\t' || _character == L'\n' || _character == L'\r';
}

// C0, DEL and C1: what grep and an editor take for binary.
constexpr bool IsControl(wchar_t _character) noexcept {
    return _character < L' ' || (_character >= 0x7F && _character < 0xA0);
}

// Which tabs and line breaks of a line are the module's own, and stay. A host's name or text that holds one could
// otherwise start what looks like a line of its own, so an argument's are written by code.
class OwnLayout {
public:
    // All of them: a text that the module lays out itself, such as the system information's head.
    OwnLayout() noexcept : m_all(true) {}

    // Those of the format. Formatted again from a copy of the format in which each of them is a blank, the line
    // differs from the first formatting exactly where they stand; an argument formats the same both times.
    OwnLayout(const wchar_t* _format, va_list _arguments) noexcept {
        if (!std::wcspbrk(_format, kLayout)) return;
        try {
            std::wstring blanked(_format);
            std::ranges::replace_if(blanked, IsLayout, L' ');
            m_blanked = FormatV(blanked.c_str(), _arguments);
        } catch (...) {
            // Without memory for the copy, the line's tabs and line breaks are written by code, the format's too.
            m_blanked.clear();
        }
    }

    bool Keeps(size_t _at, wchar_t _character) const noexcept {
        return IsLayout(_character) && (m_all || (_at < m_blanked.size() && m_blanked[_at] != _character));
    }

private:
    bool m_all = false;
    std::wstring m_blanked;
};

bool IsShownByCode(size_t _at, wchar_t _character, const OwnLayout& _layout) noexcept {
    return IsControl(_character) && !_layout.Keeps(_at, _character);
}

size_t ReadableLength(std::wstring_view _text, const OwnLayout& _layout) noexcept {
    size_t length = _text.size();
    for (size_t at = 0; at < _text.size(); ++at) {
        if (IsShownByCode(at, _text[at], _layout)) length += kCodeLength - 1;
    }
    return length;
}

// The buffer holds the text and room for what it grows by, and its zero. Works from the end, so nothing is copied.
void MakeReadable(std::span<wchar_t> _buffer, size_t _length, size_t _readableLength,
                  const OwnLayout& _layout) noexcept {
    _buffer[_readableLength] = L'\0';
    for (size_t from = _length, to = _readableLength; from > 0;) {
        const wchar_t character = _buffer[--from];
        if (!IsShownByCode(from, character, _layout)) {
            _buffer[--to] = character;
            continue;
        }
        _buffer[--to] = kDigits[character & 0xF];
        _buffer[--to] = kDigits[(character >> 4) & 0xF];
        _buffer[--to] = L'x';
        _buffer[--to] = L'\\';
    }
}

// Makes the heap's copy of the line readable in place.
const wchar_t* MakeLineReadable(std::wstring& _line, const OwnLayout& _layout) {
    const size_t formatted = _line.size();
    const size_t readable = ReadableLength(_line, _layout);
    _line.resize(readable);
    MakeReadable({_line.data(), readable + 1}, formatted, readable, _layout);
    return _line.c_str();
}

// What the buffer holds of the line, with each character that would need more room as a '?'.
void CutToBuffer(std::span<wchar_t> _buffer, size_t _held, const OwnLayout& _layout) noexcept {
    for (size_t at = 0; at < _held; ++at) {
        if (IsShownByCode(at, _buffer[at], _layout)) _buffer[at] = L'?';
    }
}

}  // namespace

// The buffer is left as it is: it is formatted into at once.
LogText::LogText(const wchar_t* _format, va_list _arguments) noexcept {
    m_text = m_usual.data();
    // The arguments may be read three times: for the layout, into the buffer, and again when the line is longer.
    va_list again;
    va_copy(again, _arguments);
    va_list forLayout;
    va_copy(forLayout, _arguments);
    const OwnLayout layout(_format, forLayout);
    va_end(forLayout);
    const int length = FormatInto(m_usual, _format, _arguments);
    const size_t held = length >= 0 ? static_cast<size_t>(length) : m_usual.size() - 1;
    if (length >= 0) {
        const size_t readable = ReadableLength({m_usual.data(), held}, layout);
        if (readable < m_usual.size()) {
            MakeReadable(m_usual, held, readable, layout);
            va_end(again);
            return;
        }
    }
    try {
        m_long = FormatV(_format, again);
        m_text = MakeLineReadable(m_long, layout);
    } catch (...) {
        CutToBuffer(m_usual, held, layout);
    }
    va_end(again);
}

LogText::LogText(std::wstring_view _ownText) noexcept {
    m_text = m_usual.data();
    const OwnLayout layout;
    try {
        m_long = _ownText;
        m_text = MakeLineReadable(m_long, layout);
    } catch (...) {
        const size_t held = std::min(_ownText.size(), m_usual.size() - 1);
        std::ranges::copy(_ownText.substr(0, held), m_usual.begin());
        m_usual[held] = L'\0';
        CutToBuffer(m_usual, held, layout);
    }
}

}  // namespace kx
