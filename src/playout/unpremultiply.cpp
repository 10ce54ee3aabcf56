#include "playout/unpremultiply.h"

#include <immintrin.h>

#include <algorithm>

#include "com/portability.h"

namespace kx {
namespace {

constexpr size_t kGroupBytes = 4 * kBgraPixelBytes;
constexpr size_t kBlockBytes = 2 * kGroupBytes;  // one AVX2 register
constexpr size_t kAlphaAt = 3;

// A factor has eight fractional bits, so that one multiplication of 16 bits stands for the division.
constexpr float kFactorOfAlpha1 = 255.0F * 256;
constexpr float kLargestFactor = 32767;
constexpr int kAlphaFactor = 256 << 16;  // in the upper word of the pair red, alpha

// A quotient of 65280 by an alpha lies at least 1 / (2 alpha) from a half, so that adding a half and cutting off the
// fraction rounds it to the nearest whatever rounding mode the host has left on the thread.
//
// The factor of each pixel in the low word of its own. 65280 / 0 is infinite, which converts to 0x80000000: a
// transparent pixel's low word is 0 as well.
KX_TARGET_AVX2 KX_FORCE_INLINE __m256i FactorsOf(const uint8_t* _block) noexcept {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_block));
    const __m256 alpha = _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
    const __m256 quotient = _mm256_div_ps(_mm256_set1_ps(kFactorOfAlpha1), alpha);
    const __m256i factor = _mm256_cvttps_epi32(_mm256_add_ps(quotient, _mm256_set1_ps(0.5F)));
    return _mm256_min_epi32(factor, _mm256_set1_epi32(static_cast<int>(kLargestFactor)));
}

// The same steps as Img_UnpremultiplyBGRA4 with fewer instructions: blue and red are multiplied in one register,
// green and alpha in the other, each byte at the top of its word, and the packed result is put back in order.
KX_TARGET_AVX2 KX_FORCE_INLINE void Straighten(uint8_t* _to, const uint8_t* _from, __m256i _factors) noexcept {
    const __m256i lowWordTwice = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5,
                                                  4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i inPixelOrder = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2,
                                                  10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_from));
    const __m256i blueRed = _mm256_shuffle_epi8(_factors, lowWordTwice);
    const __m256i greenAlpha = _mm256_blend_epi16(blueRed, _mm256_set1_epi32(kAlphaFactor), 0xAA);
    const __m256i evens = _mm256_mulhi_epu16(_mm256_slli_epi16(pixels, 8), blueRed);
    const __m256i odds = _mm256_mulhi_epu16(_mm256_and_si256(pixels, _mm256_set1_epi16(-256)), greenAlpha);
    // Packing saturates; in each lane it gives blue, red of four pixels, then their green, alpha.
    const __m256i straight = _mm256_shuffle_epi8(_mm256_packus_epi16(evens, odds), inPixelOrder);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(_to), straight);
}

// At least two blocks. The factors are worked out two blocks ahead, so that the division's latency is spent on the
// blocks before. Every block is read before it is written, so the two buffers may be one.
KX_TARGET_AVX2 void UnpremultiplyBlocks(uint8_t* _to, const uint8_t* _from, size_t _blocks) noexcept {
    __m256i current = FactorsOf(_from);
    __m256i next = FactorsOf(_from + kBlockBytes);
    size_t at = 0;
    for (const size_t end = (_blocks - 2) * kBlockBytes; at < end; at += kBlockBytes) {
        const __m256i later = FactorsOf(_from + at + 2 * kBlockBytes);
        Straighten(_to + at, _from + at, current);
        current = next;
        next = later;
    }
    Straighten(_to + at, _from + at, current);
    Straighten(_to + at + kBlockBytes, _from + at + kBlockBytes, next);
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
    const __m128 half = _mm_set1_ps(0.5F);
    for (size_t at = 0; at < _groups * kGroupBytes; at += kGroupBytes) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_from + at));
        const __m128i alpha = _mm_srli_epi32(pixels, 24);
        const __m128 quotient = _mm_div_ps(_mm_set1_ps(kFactorOfAlpha1), _mm_cvtepi32_ps(alpha));
        const __m128i limited = _mm_cvttps_epi32(_mm_add_ps(_mm_min_ps(quotient, _mm_set1_ps(kLargestFactor)), half));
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
    const size_t blocks = HasAvx2() && groups >= 4 ? groups / 2 : 0;
    if (blocks != 0) UnpremultiplyBlocks(_to, _from, blocks);
    const size_t done = blocks * kBlockBytes;
    Img_UnpremultiplyBGRA4(_to + done, _from + done, groups - 2 * blocks);
    for (size_t at = groups * kGroupBytes; at < _pixels * kBgraPixelBytes; at += kBgraPixelBytes) {
        UnpremultiplyPixel(_to + at, _from + at);
    }
}

}  // namespace kx
