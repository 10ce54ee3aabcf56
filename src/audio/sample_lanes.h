// Four samples in the lanes of one SSE2 register: how each width is loaded and stored, and the arithmetic of every
// conversion. Integers are sign-extended to 32 bits; floats travel as their bit patterns. Private to src/audio.
//
// Every rounding is to nearest, ties to even. A float that is not a number becomes silence.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kx::lanes {

using Lanes = __m128i;
constexpr size_t kCount = 4;

struct Width16 {
    static constexpr size_t kBytes = 2;

    static Lanes Load(const uint8_t* _from) {
        const Lanes packed = _mm_loadl_epi64(reinterpret_cast<const Lanes*>(_from));
        return _mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16);
    }

    // Saturates.
    static void Store(uint8_t* _to, Lanes _samples) {
        _mm_storel_epi64(reinterpret_cast<Lanes*>(_to), _mm_packs_epi32(_samples, _samples));
    }
};

// Packed, low byte first. Each half of the register takes two samples, which are six bytes.
struct Width24 {
    static constexpr size_t kBytes = 3;

    static Lanes Load(const uint8_t* _from) {
        const Lanes low = _mm_loadl_epi64(reinterpret_cast<const Lanes*>(_from));
        const Lanes high = _mm_srli_epi64(_mm_loadl_epi64(reinterpret_cast<const Lanes*>(_from + 4)), 16);
        const Lanes pairs = _mm_unpacklo_epi64(low, high);
        const Lanes evenLanes = _mm_set1_epi64x(0xFFFFFFFF);
        const Lanes even = _mm_and_si128(evenLanes, _mm_slli_epi64(pairs, 8));
        const Lanes odd = _mm_andnot_si128(evenLanes, _mm_slli_epi64(pairs, 16));
        return _mm_srai_epi32(_mm_or_si128(even, odd), 8);
    }

    static void Store(uint8_t* _to, Lanes _samples) {
        const Lanes evenBytes = _mm_set1_epi64x(0xFFFFFF);
        const Lanes pairs =
            _mm_or_si128(_mm_and_si128(evenBytes, _samples), _mm_andnot_si128(evenBytes, _mm_srli_epi64(_samples, 8)));
        const int64_t low = _mm_cvtsi128_si64(pairs);
        const int64_t high = _mm_cvtsi128_si64(_mm_unpackhi_epi64(pairs, pairs));
        std::memcpy(_to, &low, 2 * kBytes);
        std::memcpy(_to + 2 * kBytes, &high, 2 * kBytes);
    }
};

struct Width32 {
    static constexpr size_t kBytes = 4;

    static Lanes Load(const uint8_t* _from) { return _mm_loadu_si128(reinterpret_cast<const Lanes*>(_from)); }
    static void Store(uint8_t* _to, Lanes _samples) { _mm_storeu_si128(reinterpret_cast<Lanes*>(_to), _samples); }
};

// The value that stands for 1.0 in a signed integer of so many bits.
template <int Bits>
constexpr float kFullScale = static_cast<float>(int64_t{1} << (Bits - 1));

inline Lanes Unchanged(Lanes _samples) {
    return _samples;
}

// x / 2^Shift. The fraction is rounded apart from the whole, so that nothing overflows.
template <int Shift>
Lanes DropLowBits(Lanes _samples) {
    const Lanes whole = _mm_srai_epi32(_samples, Shift);
    const Lanes fraction = _mm_and_si128(_samples, _mm_set1_epi32((1 << Shift) - 1));
    const Lanes bias = _mm_add_epi32(_mm_set1_epi32((1 << (Shift - 1)) - 1), _mm_and_si128(whole, _mm_set1_epi32(1)));
    return _mm_add_epi32(whole, _mm_srli_epi32(_mm_add_epi32(fraction, bias), Shift));
}

// x / full scale: zero stays zero.
template <int Bits>
Lanes ToFloat(Lanes _samples) {
    return _mm_castps_si128(_mm_mul_ps(_mm_cvtepi32_ps(_samples), _mm_set1_ps(1 / kFullScale<Bits>)));
}

// (x + 0.5) / (full scale - 0.5): the two ends of the range become exactly -1.0 and 1.0.
template <int Bits>
Lanes ToFloatCentred(Lanes _samples) {
    const __m128 centred = _mm_add_ps(_mm_cvtepi32_ps(_samples), _mm_set1_ps(0.5F));
    return _mm_castps_si128(_mm_div_ps(centred, _mm_set1_ps(kFullScale<Bits> - 0.5F)));
}

inline __m128 Numbers(Lanes _samples) {
    const __m128 floats = _mm_castsi128_ps(_samples);
    return _mm_and_ps(floats, _mm_cmpord_ps(floats, floats));
}

// x * full scale, saturated to 32 bits.
template <int Bits>
Lanes FromFloat(Lanes _samples) {
    const __m128 scaled = _mm_mul_ps(Numbers(_samples), _mm_set1_ps(kFullScale<Bits>));
    // Any overflow converts to INT32_MIN, whose complement is INT32_MAX.
    const __m128 tooHigh = _mm_cmpge_ps(scaled, _mm_set1_ps(kFullScale<32>));
    return _mm_xor_si128(_mm_cvtps_epi32(scaled), _mm_castps_si128(tooHigh));
}

// The inverse of ToFloatCentred. It works in doubles, as a float has no room for a fraction beside 24 bits.
template <int Bits>
Lanes FromFloatCentred(Lanes _samples) {
    const __m128 clamped = _mm_max_ps(_mm_min_ps(Numbers(_samples), _mm_set1_ps(1)), _mm_set1_ps(-1));
    const auto lowPair = [](__m128 _floats) {
        const __m128d scaled = _mm_mul_pd(_mm_cvtps_pd(_floats), _mm_set1_pd(kFullScale<Bits> - 0.5));
        return _mm_cvtpd_epi32(_mm_sub_pd(scaled, _mm_set1_pd(0.5)));
    };
    return _mm_unpacklo_epi64(lowPair(clamped), lowPair(_mm_movehl_ps(clamped, clamped)));
}

inline void Transpose(Lanes& _a, Lanes& _b, Lanes& _c, Lanes& _d) {
    const Lanes abLow = _mm_unpacklo_epi32(_a, _b);
    const Lanes abHigh = _mm_unpackhi_epi32(_a, _b);
    const Lanes cdLow = _mm_unpacklo_epi32(_c, _d);
    const Lanes cdHigh = _mm_unpackhi_epi32(_c, _d);
    _a = _mm_unpacklo_epi64(abLow, cdLow);
    _b = _mm_unpackhi_epi64(abLow, cdLow);
    _c = _mm_unpacklo_epi64(abHigh, cdHigh);
    _d = _mm_unpackhi_epi64(abHigh, cdHigh);
}

}  // namespace kx::lanes
