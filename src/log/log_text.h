// A log line's message, formatted on the writing thread, so that no caption byte, name or host's text can put a
// control character into the file. One thread makes and uses it.
#pragma once

#include <array>
#include <cstdarg>
#include <string>
#include <string_view>

namespace kx {

class LogText {
public:
    // Every control character is written as \xNN, but for the line breaks and tabs that the format itself holds. A
    // line that is longer than the buffer takes the heap, and is cut when there is no memory for it.
    LogText(const wchar_t* _format, va_list _arguments) noexcept;
    // A text that the module lays out itself, which keeps all its line breaks and tabs.
    explicit LogText(std::wstring_view _ownText) noexcept;
    LogText(const LogText&) = delete;
    LogText& operator=(const LogText&) = delete;
    ~LogText() = default;

    const wchar_t* c_str() const noexcept { return m_text; }

private:
    std::array<wchar_t, 1024> m_usual;
    std::wstring m_long;
    const wchar_t* m_text = nullptr;
};

}  // namespace kx
