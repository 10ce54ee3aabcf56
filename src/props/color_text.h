// Colours as text: a name or "#RRGGBB", with the alpha in brackets when it is not 255. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "props/value.h"

namespace kx::XMLParse {

[[nodiscard]] std::wstring ColorToText(Color _color);
[[nodiscard]] Color ColorFromText(std::wstring_view _text);

}  // namespace kx::XMLParse
