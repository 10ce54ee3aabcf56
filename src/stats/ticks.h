// Arithmetic on times in 100-ns units. A host may put any number in a frame, so sums wrap instead of overflowing.
#pragma once

#include "base/clock.h"

#include <cstdint>

namespace kx {

constexpr int64_t TicksPlus(int64_t _left, int64_t _right) {
    return static_cast<int64_t>(static_cast<uint64_t>(_left) + static_cast<uint64_t>(_right));
}

constexpr int64_t TicksMinus(int64_t _left, int64_t _right) {
    return static_cast<int64_t>(static_cast<uint64_t>(_left) - static_cast<uint64_t>(_right));
}

template <class Number>
constexpr double TicksToMs(Number _ticks) {
    return static_cast<double>(_ticks) / kTicksPerMs;
}

}  // namespace kx
