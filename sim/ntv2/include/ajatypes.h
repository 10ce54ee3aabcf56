// The integer types of the NTV2 interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ajaexport.h"

using UByte = std::uint8_t;
using UWord = std::uint16_t;
using LWord = std::int32_t;
using ULWord = std::uint32_t;
using LWord64 = std::int64_t;
using ULWord64 = std::uint64_t;
