// The read-only properties that tell a host which process and which module file it is talking to. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Nothing for any other name. Names count in any case.
std::optional<std::wstring> InformationProperty(std::wstring_view _name);

}  // namespace kx
