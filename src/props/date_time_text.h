// A time of day, with or without a date before it, as text. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "com/windows.h"

namespace kx::XMLParse {

[[nodiscard]] std::wstring DateTimeToText(const SYSTEMTIME& _time);

// Takes "2024-03-01", "1/3/2024" or "1.3.2024", a blank, and "12:34:56.789", "12:34", "1h30m" or a number of minutes.
[[nodiscard]] SYSTEMTIME DateTimeFromText(std::wstring_view _text);

}  // namespace kx::XMLParse
