#include "base/format.h"

#include <clocale>
#include <cstdio>
#include <memory>

namespace kx {
namespace {

_locale_t NeutralLocale() {
    struct Free {
        void operator()(_locale_t _locale) const noexcept { _free_locale(_locale); }
    };
    static const std::unique_ptr<std::remove_pointer_t<_locale_t>, Free> locale(_create_locale(LC_ALL, "C"));
    return locale.get();
}

// Made at load, so that it outlives the static objects that are made on first use and log when they go.
[[maybe_unused]] const _locale_t g_madeAtLoad = NeutralLocale();  // NOLINT(misc-misplaced-const)

}  // namespace

// On 64-bit Windows a va_list is a plain pointer, which can be read twice.
std::wstring FormatV(const wchar_t* _format, va_list _arguments) {
    wchar_t usual[256];
    int length = _vsnwprintf_l(usual, std::size(usual), _format, NeutralLocale(), _arguments);
    if (length >= 0) return {usual, static_cast<size_t>(length)};

    length = _vscwprintf_l(_format, NeutralLocale(), _arguments);
    if (length <= 0) return {};
    std::wstring text(length, L'\0');
    _vsnwprintf_l(text.data(), text.size(), _format, NeutralLocale(), _arguments);
    return text;
}

int FormatInto(std::span<wchar_t> _buffer, const wchar_t* _format, va_list _arguments) noexcept {
    if (_buffer.empty()) return -1;
    const int length = _vsnwprintf_l(_buffer.data(), _buffer.size() - 1, _format, NeutralLocale(), _arguments);
    _buffer[length >= 0 ? static_cast<size_t>(length) : _buffer.size() - 1] = L'\0';
    return length;
}

std::wstring detail::FormatList(const wchar_t* _format, ...) {
    va_list arguments;
    va_start(arguments, _format);
    std::wstring text = FormatV(_format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace kx
