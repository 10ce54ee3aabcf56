/*
 * Compares the sample conversions with simple one-sample formulas evaluated in double. Interleaved
 * blocks are split into one plane per channel or joined from them, and each result is read back
 * and checked against the formula for its pair of formats. Inputs mix random values with extremes
 * and rounding ties, and both sides start as noise, so an output that was never written is
 * noticed. Expected values are exact; no tolerance hides a different rounding.
 */
#include "audio/sample_convert.h"

#include "support/guarded_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace kx {
namespace {

// The plain forms work on doubles, which hold every sample exactly.
double Rounded(double _value, int _bits) {
    const double limit = std::ldexp(1, _bits - 1);
    return std::isnan(_value) ? 0 : std::clamp(std::nearbyint(_value), -limit, limit - 1);
}

// Rounds the exact result once to float, which is the precision a float plane can hold.
double Single(double _value) {
    return static_cast<float>(_value);
}

// 20 bits give (20 + 7) / 8 = 3 bytes, the same as 24, so both travel in three-byte words.
size_t Width(int _bits) {
    return static_cast<size_t>(std::abs(_bits) + 7) / 8;
}

// Relies on little-endian order, with the low bytes of raw filled first. Shifting up and back down
// extends the sign: three bytes FF FF FF become 0xFFFFFF00 and then -1.
double Read(const uint8_t* _samples, size_t _index, int _bits) {
    uint32_t raw = 0;
    std::memcpy(&raw, _samples + _index * Width(_bits), Width(_bits));
    if (_bits == kFloatSamples) return std::bit_cast<float>(raw);
    const size_t unused = 32 - 8 * Width(_bits);
    return static_cast<int32_t>(raw << unused) >> unused;
}

// Random samples, with the ends of the range and rounding ties among them.
test::GuardedBuffer<uint8_t> Noise(size_t _count, int _bits, std::mt19937& _random) {
    using Limits = std::numeric_limits<float>;
    // 0x1p-16 and 0x3p-16 times 32768 are 0.5 and 1.5, which round to 0 and 2; the 0x1p-32 pair
    // does the same for 32 bits. The value just below 1 would round up to 32768 and has to
    // saturate.
    static constexpr float kFloats[] = {0,
                                        1,
                                        -1,
                                        1.5F,
                                        -1.5F,
                                        0x1p-16F,
                                        0x3p-16F,
                                        1e30F,
                                        -0x5p-16F,
                                        0x1p-32F,
                                        0x3p-32F,
                                        0x1.fffffep-1F,
                                        -1e30F,
                                        65536,
                                        Limits::infinity(),
                                        -Limits::infinity(),
                                        Limits::quiet_NaN()};
    // Divided by 65536, 0x8000 and 0x18000 are 0.5 and 1.5, ties that must go to 0 and 2.
    static constexpr uint32_t kIntegers[] = {0,          0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x00008000,
                                             0x00018000, 0xFFFF8000, 0xFFFE8000, 0x7FFF8000, 0x00008001};
    std::vector<uint8_t> samples(_count * Width(_bits));
    for (size_t i = 0; i < _count; ++i) {
        const bool special = _random() % 3 == 0;
        uint32_t raw = special ? kIntegers[_random() % std::size(kIntegers)] : static_cast<uint32_t>(_random());
        if (_bits == kFloatSamples) {
            // The range runs past full scale to 1.1, so ordinary random values saturate as well.
            raw = std::bit_cast<uint32_t>(special ? kFloats[_random() % std::size(kFloats)]
                                                  : std::uniform_real_distribution(-1.1F, 1.1F)(_random));
        }
        // Keeps the top bytes, so an extreme stays an extreme in narrower formats: 0x7FFFFFFF
        // becomes 0x7FFF at 16 bits.
        raw >>= 32 - 8 * Width(_bits);
        std::memcpy(&samples[i * Width(_bits)], &raw, Width(_bits));
    }
    return test::GuardedBuffer<uint8_t>(samples);
}

// NaN differs from itself under ==, so a NaN that is passed through needs its own case.
bool Same(double _a, double _b) {
    return _a == _b || (std::isnan(_a) && std::isnan(_b));
}

// One pair of formats with its expected conversion. Whether plain leads from interleaved to stored
// or back depends on the direction under test.
struct Path {
    int interleavedBits;
    int storedBits;
    double (*plain)(double);
};

// Runs a path over shapes with and without whole tiles. Every buffer ends at a page that cannot be touched.
void ExpectPlainResults(const Path& _path, bool _split) {
    SCOPED_TRACE(testing::Message() << _path.interleavedBits << " bits, stored as " << _path.storedBits);
    std::mt19937 random(1);
    for (const size_t channels : {1U, 2U, 4U, 7U, 16U}) {
        // 203 is odd and leaves a remainder for any even step, while 1 and 3 are too short for a
        // block of four.
        for (const size_t samples : {1U, 3U, 8U, 203U}) {
            const AudProps props{static_cast<int>(channels), 48000, _path.interleavedBits, 0};
            const AudProps stored{props.channels, 48000, _path.storedBits, 0};
            const auto interleaved = Noise(channels * samples, _path.interleavedBits, random);
            // The plane pointers are taken while this vector still grows, so a GuardedBuffer has
            // to keep its memory in place when it is moved.
            std::vector<test::GuardedBuffer<uint8_t>> buffers;
            std::vector<uint8_t*> planes;
            while (planes.size() < channels)
                planes.push_back(buffers.emplace_back(Noise(samples, _path.storedBits, random)).Span().data());

            if (_split)
                Audio_SplitChannels(props, interleaved.Span().data(), samples, planes.data(), &stored);
            else
                Audio_JoinChannels(props, planes.data(), samples, interleaved.Span().data());

            for (size_t i = 0; i < channels * samples; ++i) {
                double from = Read(interleaved.Span().data(), i, _path.interleavedBits);
                // Interleaved sample i belongs to channel i % channels: with 4 channels, sample 9
                // is the third of channel 1.
                double to = Read(planes[i % channels], i / channels, _path.storedBits);
                if (!_split) std::swap(from, to);
                ASSERT_PRED2(Same, to, _path.plain(from)) << "from " << from << ", sample " << i << " of " << channels;
            }
        }
    }
}

TEST(SampleConvert, SplitAgreesWithThePlainForm) {
    // Adding one half makes the integer range symmetric: -32768 becomes -32767.5 / 32767.5 = -1
    // and 32767 becomes exactly 1. At 32 bits the scale is a plain power of two. 20-bit input is
    // read as full 24-bit words.
    const Path paths[] = {
        {16, 16, [](double _x) { return _x; }},
        {16, kFloatSamples, [](double _x) { return Single((_x + 0.5) / 32767.5); }},
        {20, 16, [](double _x) { return Rounded(_x / 256, 16); }},
        {24, 16, [](double _x) { return Rounded(_x / 256, 16); }},
        {24, kFloatSamples, [](double _x) { return Single((_x + 0.5) / 8388607.5); }},
        {32, 16, [](double _x) { return Rounded(_x / 65536, 16); }},
        {32, kFloatSamples, [](double _x) { return Single(_x / 0x1p31); }},
        {kFloatSamples, 16, [](double _x) { return Rounded(_x * 32768, 16); }},
        {kFloatSamples, kFloatSamples, [](double _x) { return _x; }},
    };
    for (const Path& path : paths) ExpectPlainResults(path, true);
}

TEST(SampleConvert, JoinAgreesWithThePlainForm) {
    // The inverse of splitting at 24 bits: 1 gives 8388607.5 - 0.5 = 8388607 and -1 gives
    // -8388608. Values beyond that saturate.
    const Path paths[] = {
        {16, 16, [](double _x) { return _x; }},
        {20, kFloatSamples, [](double _x) { return Rounded(_x * 8388607.5 - 0.5, 24); }},
        {24, kFloatSamples, [](double _x) { return Rounded(_x * 8388607.5 - 0.5, 24); }},
        {32, kFloatSamples, [](double _x) { return Rounded(_x * 0x1p31, 32); }},
        {kFloatSamples, kFloatSamples, [](double _x) { return _x; }},
    };
    for (const Path& path : paths) ExpectPlainResults(path, false);
}

TEST(SampleConvert, ChangeOfStoredKindAgreesWithThePlainForm) {
    constexpr size_t kSamples = 203;
    std::mt19937 random(2);
    const auto integers = Noise(kSamples, 16, random);
    auto floats = Noise(kSamples, kFloatSamples, random);

    // Stored samples use a plain factor of 32768, unlike 16-bit blocks split straight to float.
    // Every 16-bit value is exact in a float, so no rounding enters the expected value.
    Audio_ConvertSamples(SampleKind::Int16, integers.Span().data(), SampleKind::Float, floats.Span().data(), kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        ASSERT_EQ(Read(floats.Span().data(), i, kFloatSamples), Read(integers.Span().data(), i, 16) / 32768);

    floats = Noise(kSamples, kFloatSamples, random);
    Audio_ConvertSamples(SampleKind::Float, floats.Span().data(), SampleKind::Int16, integers.Span().data(), kSamples);
    for (size_t i = 0; i < kSamples; ++i)
        ASSERT_EQ(Read(integers.Span().data(), i, 16),
                  Rounded(Read(floats.Span().data(), i, kFloatSamples) * 32768, 16));
}

TEST(SampleConvert, SumsSaturateOnlyAt16Bits) {
    constexpr size_t kSamples = 203;
    std::mt19937 random(3);
    for (const int bits : {16, kFloatSamples}) {
        const auto from = Noise(kSamples, bits, random);
        const auto into = Noise(kSamples, bits, random);
        // The sum replaces one of its inputs, so the old values have to be saved first.
        const std::vector<uint8_t> before(into.Span().begin(), into.Span().end());

        Audio_AddSamples(bits == 16 ? SampleKind::Int16 : SampleKind::Float, from.Span().data(), into.Span().data(),
                         kSamples);

        for (size_t i = 0; i < kSamples; ++i) {
            const double sum = Read(before.data(), i, bits) + Read(from.Span().data(), i, bits);
            // At 16 bits 32767 + 1 stays 32767. Float sums may go beyond 1, and opposite
            // infinities give NaN, which Same accepts.
            ASSERT_PRED2(Same, Read(into.Span().data(), i, bits), bits == 16 ? Rounded(sum, 16) : Single(sum));
        }
    }
}

// Compressed audio travels in 24-bit words and does not survive a single changed bit.
TEST(SampleConvert, Every24BitValueSurvivesStorage) {
    constexpr size_t kSamples = 1 << 16;
    const AudProps props{1, 48000, 24, 0};
    std::vector<uint8_t> in(kSamples * 3);
    std::vector<uint8_t> out(in.size());
    std::vector<uint8_t> stored(kSamples * sizeof(float));
    uint8_t* const plane = stored.data();
    // The inner loop advances value, so 256 rounds of 65,536 cover all 2^24 words.
    for (uint32_t value = 0; value < 1U << 24;) {
        for (size_t i = 0; i < kSamples; ++i, ++value) std::memcpy(&in[i * 3], &value, 3);
        // No stored format is given here, and the plane is sized for floats, the form in which the
        // words must survive.
        Audio_SplitChannels(props, in.data(), kSamples, &plane);
        Audio_JoinChannels(props, &plane, kSamples, out.data());
        ASSERT_TRUE(in == out) << "below " << value;
    }
}

}  // namespace
}  // namespace kx
