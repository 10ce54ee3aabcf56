#include "playout/unpremultiply.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>

#include "com/portability.h"
#include "com/windows.h"

namespace kx {
namespace {

constexpr size_t kGroupBytes = 4 * kBgraPixelBytes;
constexpr size_t kBlockBytes = 2 * kGroupBytes;  // one AVX2 register
constexpr size_t kAhead = 4;                     // blocks whose factors are worked out before they are needed
constexpr size_t kRoundBytes = kAhead * kBlockBytes;
constexpr size_t kAlphaAt = 3;

// A factor has eight fractional bits, so that one multiplication of 16 bits stands for the division.
constexpr float kFactorOfAlpha1 = 255.0F * 256;
constexpr float kLargestFactor = 32767;
constexpr int kAlphaFactor = 256 << 16;  // in the upper word of the pair red, alpha

// Round to the nearest, keep denormals, mask every exception. A thread of the host's pool carries whatever its last
// callback left: an unmasked division by zero, which a transparent pixel is, or another rounding mode would stop or
// change the arithmetic below.
constexpr unsigned int kOwnControl = 0x1F80;

// Gives the thread back its control and status word, so that not even the flags of the arithmetic show.
class OwnFloatControl {
public:
    OwnFloatControl() noexcept : m_saved(_mm_getcsr()) { _mm_setcsr(kOwnControl); }
    ~OwnFloatControl() { _mm_setcsr(m_saved); }
    OwnFloatControl(const OwnFloatControl&) = delete;
    OwnFloatControl& operator=(const OwnFloatControl&) = delete;

private:
    unsigned int m_saved;
};

// The factor of each pixel in the low word of its own and 256, which keeps alpha, in the high word. Adding 2^23 leaves
// the quotient rounded to an integer in the low bits of the float, under the exponent 0x4B00; one unsigned minimum of
// words then limits the factor to 32767 and turns 0x4B00 into 256. 65280 / 0 is infinite, 0x7F800000, whose low word
// is 0: a transparent pixel's factor.
KX_TARGET_AVX2 KX_FORCE_INLINE __m256i FactorsOf(const uint8_t* _block) noexcept {
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_block));
    const __m256 alpha = _mm256_cvtepi32_ps(_mm256_srli_epi32(pixels, 24));
    const __m256 quotient = _mm256_div_ps(_mm256_set1_ps(kFactorOfAlpha1), alpha);
    const __m256i integer = _mm256_castps_si256(_mm256_add_ps(quotient, _mm256_set1_ps(1 << 23)));
    return _mm256_min_epu16(integer, _mm256_set1_epi32(kAlphaFactor | static_cast<int>(kLargestFactor)));
}

// The arithmetic of Img_UnpremultiplyBGRA4, eight pixels at a time: each byte goes to the top of a word, each word is
// multiplied by its pixel's factor, and packing saturates the upper halves of the products and puts the pixels back in
// order.
KX_TARGET_AVX2 KX_FORCE_INLINE void Straighten(uint8_t* _to, const uint8_t* _from, __m256i _factors) noexcept {
    // Factor, factor, factor, 256 for each of the first two and the last two pixels of a lane.
    const __m256i firstTwo = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 4, 5, 4, 5, 6, 7, 0, 1, 0, 1, 0, 1, 2, 3, 4,
                                              5, 4, 5, 4, 5, 6, 7);
    const __m256i lastTwo = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 8, 9, 8, 9, 8, 9,
                                             10, 11, 12, 13, 12, 13, 12, 13, 14, 15);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_from));
    const __m256i first =
        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, pixels), _mm256_shuffle_epi8(_factors, firstTwo));
    const __m256i last = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, pixels), _mm256_shuffle_epi8(_factors, lastTwo));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(_to), _mm256_packus_epi16(first, last));
}

// At least one round of blocks. The factors are worked out a round ahead, so that the division's latency is spent on
// the blocks before. Every block is read before it is written, so the two buffers may be one.
KX_TARGET_AVX2 void UnpremultiplyRounds(uint8_t* _to, const uint8_t* _from, size_t _rounds) noexcept {
    __m256i factors[kAhead];  // NOLINT(*-avoid-c-arrays): std::array drops the vector type's attributes
    for (size_t block = 0; block < kAhead; ++block) factors[block] = FactorsOf(_from + block * kBlockBytes);
    const size_t last = (_rounds - 1) * kRoundBytes;
    for (size_t round = 0; round < last; round += kRoundBytes) {
        for (size_t block = 0; block < kAhead; ++block) {
            const size_t at = round + block * kBlockBytes;
            Straighten(_to + at, _from + at, factors[block]);
            factors[block] = FactorsOf(_from + at + kRoundBytes);
        }
    }
    for (size_t block = 0; block < kAhead; ++block) {
        const size_t at = last + block * kBlockBytes;
        Straighten(_to + at, _from + at, factors[block]);
    }
}

void UnpremultiplyGroups(uint8_t* _to, const uint8_t* _from, size_t _groups) noexcept {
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

void UnpremultiplyPixel(uint8_t* _to, const uint8_t* _from) noexcept {
    const int alpha = _from[kAlphaAt];
    for (size_t colour = 0; colour < kAlphaAt; ++colour) {
        const int straight = alpha == 0 ? _from[colour] : (2 * 256 * _from[colour] + alpha) / (2 * alpha);
        _to[colour] = static_cast<uint8_t>(std::min(straight, 255));
    }
    _to[kAlphaAt] = static_cast<uint8_t>(alpha);
}

// One thread's part of a picture: groups with the widest registers there are, then the last pixels one by one.
void UnpremultiplyPart(uint8_t* _to, const uint8_t* _from, size_t _pixels) noexcept {
    const OwnFloatControl control;
    const size_t groups = _pixels / 4;
    const size_t rounds = HasAvx2() ? groups * kGroupBytes / kRoundBytes : 0;
    if (rounds != 0) UnpremultiplyRounds(_to, _from, rounds);
    const size_t done = rounds * kRoundBytes;
    UnpremultiplyGroups(_to + done, _from + done, groups - done / kGroupBytes);
    for (size_t at = groups * kGroupBytes; at < _pixels * kBgraPixelBytes; at += kBgraPixelBytes) {
        UnpremultiplyPixel(_to + at, _from + at);
    }
}

// One core cannot keep up with the memory, so a large picture is cut into shares that the calling thread and up to
// three threads of the process's pool take in turn. The caller takes shares too: a pool that is busy or slow to start
// costs only the caller's time, and helpers that have not begun when the shares run out are cancelled.
constexpr size_t kSharePixels = 32768;  // 128 KB, a whole number of rounds
constexpr size_t kHelpers = 3;

struct Shares {
    uint8_t* to;
    const uint8_t* from;
    size_t pixels;
    std::atomic<size_t> next;
};

void TakeShares(Shares& _shares) noexcept {
    for (;;) {
        const size_t first = _shares.next.fetch_add(1, std::memory_order_relaxed) * kSharePixels;
        if (first >= _shares.pixels) return;
        const size_t at = first * kBgraPixelBytes;
        UnpremultiplyPart(_shares.to + at, _shares.from + at, std::min(kSharePixels, _shares.pixels - first));
    }
}

void CALLBACK HelpWithShares(PTP_CALLBACK_INSTANCE, void* _shares, PTP_WORK) noexcept {
    TakeShares(*static_cast<Shares*>(_shares));
}

}  // namespace

void Img_UnpremultiplyBGRA4(uint8_t* _to, const uint8_t* _from, size_t _groups) noexcept {
    const OwnFloatControl control;
    UnpremultiplyGroups(_to, _from, _groups);
}

void Img_UnpremultiplyBGRA(uint8_t* _to, const uint8_t* _from, size_t _pixels) noexcept {
    if (_pixels < 2 * kSharePixels) {
        UnpremultiplyPart(_to, _from, _pixels);
        return;
    }
    Shares shares{_to, _from, _pixels, {0}};
    // Without a work object the caller does every share itself.
    const PTP_WORK helpers = CreateThreadpoolWork(HelpWithShares, &shares, nullptr);
    if (helpers) {
        const size_t others = std::min(kHelpers, (_pixels - 1) / kSharePixels);
        for (size_t helper = 0; helper < others; ++helper) SubmitThreadpoolWork(helpers);
    }
    TakeShares(shares);
    if (helpers) {
        WaitForThreadpoolWorkCallbacks(helpers, TRUE);
        CloseThreadpoolWork(helpers);
    }
}

}  // namespace kx
