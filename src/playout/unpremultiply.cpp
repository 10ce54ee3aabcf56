#include "playout/unpremultiply.h"

#include <immintrin.h>

#include <algorithm>

#include "com/portability.h"

namespace kx {
namespace {

constexpr size_t kGroupBytes = 4 * kBgraPixelBytes;
constexpr size_t kAlphaAt = 3;

// A factor has eight fractional bits, so that one multiplication of 16 bits stands for the division.
constexpr float kFactorOfAlpha1 = 255.0F * 256;
constexpr float kLargestFactor = 32767;
constexpr int kAlphaFactor = 256 << 16;  // in the upper word of the pair red, alpha

// The same steps as Img_UnpremultiplyBGRA4, on two groups at once.
KX_TARGET_AVX2 void UnpremultiplyPairsOfGroups(uint8_t* _to, const uint8_t* _from, size_t _pairs) noexcept {
    const __m256i zero = _mm256_setzero_si256();
    for (size_t at = 0; at < _pairs * 2 * kGroupBytes; at += 2 * kGroupBytes) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_from + at));
        const __m256i alpha = _mm256_srli_epi32(pixels, 24);
        const __m256 quotient = _mm256_div_ps(_mm256_set1_ps(kFactorOfAlpha1), _mm256_cvtepi32_ps(alpha));
        const __m256i limited = _mm256_cvtps_epi32(_mm256_min_ps(quotient, _mm256_set1_ps(kLargestFactor)));
        const __m256i factor = _mm256_sign_epi32(limited, alpha);
        const __m256i blueGreen = _mm256_or_si256(factor, _mm256_slli_epi32(factor, 16));
        const __m256i redAlpha = _mm256_or_si256(factor, _mm256_set1_epi32(kAlphaFactor));
        const __m256i low =
            _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, pixels), _mm256_unpacklo_epi32(blueGreen, redAlpha));
        const __m256i high =
            _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, pixels), _mm256_unpackhi_epi32(blueGreen, redAlpha));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(_to + at), _mm256_packus_epi16(low, high));
    }
}

void UnpremultiplyPixel(uint8_t* _to, const uint8_t* _from) noexcept {
    const int alpha = _from[kAlphaAt];
    for (size_t colour = 0; colour < kAlphaAt; ++colour) {
        const int straight = alpha == 0 ? _from[colour] : (2 * 256 * _from[colour] + alpha) / (2 * alpha);
        _to[colour] = static_cast<uint8_t>(std::min(straight, 255));
    }
    _to[kAlphaAt] = static_cast<uint8_t>(alpha);
}

}  // namespace

void Img_UnpremultiplyBGRA4(uint8_t* _to, const uint8_t* _from, size_t _groups) noexcept {
    const __m128i zero = _mm_setzero_si128();
    for (size_t at = 0; at < _groups * kGroupBytes; at += kGroupBytes) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_from + at));
        const __m128i alpha = _mm_srli_epi32(pixels, 24);
        const __m128 quotient = _mm_div_ps(_mm_set1_ps(kFactorOfAlpha1), _mm_cvtepi32_ps(alpha));
        const __m128i limited = _mm_cvtps_epi32(_mm_min_ps(quotient, _mm_set1_ps(kLargestFactor)));
        const __m128i factor = _mm_andnot_si128(_mm_cmpeq_epi32(alpha, zero), limited);
        const __m128i blueGreen = _mm_or_si128(factor, _mm_slli_epi32(factor, 16));
        const __m128i redAlpha = _mm_or_si128(factor, _mm_set1_epi32(kAlphaFactor));
        // Each byte goes to the top of a word, so the product's upper half is the result; packing saturates it.
        const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, pixels), _mm_unpacklo_epi32(blueGreen, redAlpha));
        const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, pixels), _mm_unpackhi_epi32(blueGreen, redAlpha));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(_to + at), _mm_packus_epi16(low, high));
    }
}

void Img_UnpremultiplyBGRA(uint8_t* _to, const uint8_t* _from, size_t _pixels) noexcept {
    const size_t groups = _pixels / 4;
    const size_t pairs = HasAvx2() ? groups / 2 : 0;
    if (pairs != 0) UnpremultiplyPairsOfGroups(_to, _from, pairs);
    const size_t done = pairs * 2 * kGroupBytes;
    Img_UnpremultiplyBGRA4(_to + done, _from + done, groups - 2 * pairs);
    for (size_t at = groups * kGroupBytes; at < _pixels * kBgraPixelBytes; at += kBgraPixelBytes) {
        UnpremultiplyPixel(_to + at, _from + at);
    }
}

}  // namespace kx
