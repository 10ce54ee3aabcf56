// The 64-bit key of a name. Only the low byte of each character counts, and ignoring case means setting its bit 0x20.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

uint64_t StrHash64(std::wstring_view _text, bool _ignoreCase) noexcept;

}  // namespace kx
