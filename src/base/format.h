// printf for wide texts of any length, with "." as the decimal point whatever locale the host has set.
// The directives are Microsoft's: %s and %ws take a wide text, %hs a narrow one, %I64d a 64-bit number.
#pragma once

#include <cstdarg>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace kx {

std::wstring FormatV(const wchar_t* _format, va_list _arguments);

// The same into a buffer, which then ends with a zero: the text's length, or -1 when it does not fit.
int FormatInto(std::span<wchar_t> _buffer, const wchar_t* _format, va_list _arguments) noexcept;

namespace detail {

std::wstring FormatList(const wchar_t* _format, ...);

// A view has no zero at its end, so it is copied; the copy lives until the call is over.
template <class T>
decltype(auto) Terminated(const T& _argument) {
    if constexpr (std::is_same_v<T, std::wstring_view> || std::is_same_v<T, std::string_view>) {
        return std::basic_string<typename T::value_type>(_argument);
    } else {
        return (_argument);
    }
}

template <class T>
auto Passable(const T& _argument) {
    if constexpr (std::is_same_v<T, std::wstring> || std::is_same_v<T, std::string>) {
        return _argument.c_str();
    } else {
        static_assert(std::is_scalar_v<std::decay_t<T>>, "printf takes numbers, pointers and texts");
        return _argument;
    }
}

}  // namespace detail

// Texts may be given as strings and string views too.
template <class... Arguments>
std::wstring Format(const wchar_t* _format, const Arguments&... _arguments) {
    return detail::FormatList(_format, detail::Passable(detail::Terminated(_arguments))...);
}

}  // namespace kx
