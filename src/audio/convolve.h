// The resampler's inner product, for each instruction set. The kernels keep no state.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace kx {

// One phase of the resampling filter, padded with zeros to whole vectors.
struct alignas(64) FilterTaps {
    static constexpr size_t kCount = 64;
    std::array<float, kCount> values;
};

// _sums[c] becomes the sum over i of _taps.values[i] * _channels[c][_first + i].
using ConvolveKernel = void (*)(const FilterTaps& _taps, std::span<const float* const> _channels, size_t _first,
                                float* _sums);

void ConvolveSse2(const FilterTaps& _taps, std::span<const float* const> _channels, size_t _first, float* _sums);
void ConvolveAvx2(const FilterTaps& _taps, std::span<const float* const> _channels, size_t _first, float* _sums);

// The widest kernel that this processor runs.
ConvolveKernel BestConvolveKernel();

}  // namespace kx
