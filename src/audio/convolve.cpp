/*
 * Multiplies 64 filter taps by 64 consecutive samples of each channel and writes one sum per
 * channel. Two kernels do the same work with registers of different width: partial sums stay in
 * separate lanes until the end, where SumOfLanes folds them into one float. The additions
 * therefore run in a different order, and the wider kernel also fuses multiplication with
 * addition, so the last bits of the two results can differ.
 */
#include "audio/convolve.h"

#include "com/portability.h"

#include <immintrin.h>

namespace kx {
namespace {

// Folds the upper two lanes onto the lower two, then the second lane onto the first: 1, 2, 3, 4
// becomes 4, 6 and then 10.
float SumOfLanes(__m128 _lanes) {
    const __m128 pairs = _mm_add_ps(_lanes, _mm_movehl_ps(_lanes, _lanes));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, 1)));
}

__m128 Products4(const float* _taps, const float* _samples) {
    // The taps must lie at a multiple of 16 bytes, which the alignment of FilterTaps grants. The
    // samples may start at any float.
    return _mm_mul_ps(_mm_load_ps(_taps), _mm_loadu_ps(_samples));
}

__m128 Products16(const float* _taps, const float* _samples) {
    return _mm_add_ps(_mm_add_ps(Products4(_taps, _samples), Products4(_taps + 4, _samples + 4)),
                      _mm_add_ps(Products4(_taps + 8, _samples + 8), Products4(_taps + 12, _samples + 12)));
}

// Half of a phase's taps, kept in registers from one channel to the next.
struct HalfPhase {
    __m256 a, b, c, d;
};

KX_TARGET_AVX2 KX_FORCE_INLINE HalfPhase LoadHalfPhase(const float* _taps) {
    return {_mm256_load_ps(_taps), _mm256_load_ps(_taps + 8), _mm256_load_ps(_taps + 16), _mm256_load_ps(_taps + 24)};
}

KX_TARGET_AVX2 KX_FORCE_INLINE __m256 Products32(const HalfPhase& _taps, const float* _samples) {
    __m256 sum = _mm256_mul_ps(_taps.a, _mm256_loadu_ps(_samples));
    sum = _mm256_fmadd_ps(_taps.b, _mm256_loadu_ps(_samples + 8), sum);
    sum = _mm256_fmadd_ps(_taps.c, _mm256_loadu_ps(_samples + 16), sum);
    return _mm256_fmadd_ps(_taps.d, _mm256_loadu_ps(_samples + 24), sum);
}

}  // namespace

static_assert(FilterTaps::kCount == 64, "the kernels are unrolled for this length");

void ConvolveSse2(const FilterTaps& _taps, std::span<const float* const> _channels, size_t _first, float* _sums) {
    const float* taps = _taps.values.data();
    for (const float* channel : _channels) {
        const float* samples = channel + _first;
        const __m128 early = _mm_add_ps(Products16(taps, samples), Products16(taps + 16, samples + 16));
        const __m128 late = _mm_add_ps(Products16(taps + 32, samples + 32), Products16(taps + 48, samples + 48));
        *_sums++ = SumOfLanes(_mm_add_ps(early, late));
    }
}

KX_TARGET_AVX2 void ConvolveAvx2(const FilterTaps& _taps, std::span<const float* const> _channels, size_t _first,
                                 float* _sums) {
    // The taps are the same for every channel, so they are loaded once, into eight registers.
    const HalfPhase early = LoadHalfPhase(_taps.values.data());
    const HalfPhase late = LoadHalfPhase(_taps.values.data() + 32);
    for (const float* channel : _channels) {
        const float* samples = channel + _first;
        const __m256 sum = _mm256_add_ps(Products32(early, samples), Products32(late, samples + 32));
        *_sums++ = SumOfLanes(_mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1)));
    }
}

ConvolveKernel BestConvolveKernel() {
    return HasAvx2() ? ConvolveAvx2 : ConvolveSse2;
}

}  // namespace kx
