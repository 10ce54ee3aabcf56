/*
 * Checks the resampler by what it does to known signals, with no stored output to compare against.
 * A helper feeds one channel block by block into a single growing buffer and flushes at the end,
 * without which the tail would be missing. Tones have an amplitude of 0.5 and come out at 98 per
 * cent of it. Where two runs must agree, the comparison is exact, so even a change in the order of
 * additions can fail it.
 */
#include "audio/resampler.h"

#include "planes.h"
#include "support/tones.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace kx {
namespace {

using namespace test;

// Resamples one channel in blocks and flushes.
template <class Sample>
std::vector<Sample> Resampled(const std::vector<Sample>& _samples, int _from, int _to, size_t _block) {
    const SampleKind kind = std::is_same_v<Sample, float> ? SampleKind::Float : SampleKind::Int16;
    MResamplerSet resampler;
    MChannelsBuffer out;
    for (size_t first = 0; first < _samples.size(); first += _block) {
        const auto block = std::span(_samples).subspan(first, std::min(_block, _samples.size() - first));
        MChannelsBuffer in = BufferOf<Sample>({{block.begin(), block.end()}});
        // Resample appends to what out already holds, which lets the blocks join without a seam.
        EXPECT_EQ(resampler.Resample(kind, _from, in, _to, out), S_OK);
    }
    EXPECT_EQ(resampler.Flush(kind, out), S_OK);
    return PlanesOf<Sample>(out).at(0);
}

TEST(Resampler, KernelsAgreeWithThePlainForm) {
    std::mt19937 random(1);
    const auto noise = [&] { return std::uniform_real_distribution(-1.0F, 1.0F)(random); };
    FilterTaps taps{};
    std::ranges::generate(taps.values, noise);
    std::vector<float> samples(200);
    std::ranges::generate(samples, noise);
    // The offsets give pointers of differing alignment. The last channel is read from 101 + 7 =
    // 108, so the 200 samples suffice for up to 92 taps.
    const std::array<const float*, 3> channels = {samples.data(), &samples[50], &samples[101]};

    for (const ConvolveKernel kernel : {ConvolveSse2, BestConvolveKernel()}) {
        float sums[std::size(channels)];
        kernel(taps, channels, 7, sums);
        for (size_t c = 0; c < std::size(channels); ++c)
            EXPECT_NEAR(sums[c], std::inner_product(taps.values.begin(), taps.values.end(), channels[c] + 7, 0.0),
                        1e-5);
    }
}

TEST(Resampler, ToneKeepsItsPitchPhaseAndLengthAt98PerCent) {
    // Ratios such as 48001 to 48000 barely reduce or do not reduce at all, so output positions
    // fall on very many different fractions between input samples.
    const std::pair<int, int> rates[] = {{44100, 48000}, {48000, 44100}, {96000, 48000},
                                         {8000, 96000},  {48001, 48000}, {44056, 48000}};
    for (const auto& [from, to] : rates) {
        SCOPED_TRACE(testing::Message() << from << " to " << to);
        const std::vector<float> out = Resampled(Sine(1000, from, static_cast<size_t>(from)), from, to, 1470);

        // One second goes in and exactly one second must come out, with nothing lost at block
        // borders or in the flush.
        ASSERT_EQ(out.size(), static_cast<size_t>(to));
        const auto tenth = static_cast<size_t>(to) / 10;
        // The fit leaves out the first and last tenth, where the tone starts and stops abruptly. A
        // cosine part of zero means that the output is not delayed.
        const ToneFit fit = FitTone(std::span(out).subspan(tenth, 8 * tenth), 1000, to);
        EXPECT_NEAR(fit.sine, 0.5 * 0.98, 1e-4);
        EXPECT_NEAR(fit.cosine, 0, 1e-5);
        EXPECT_LT(fit.residualDb, -90);
    }
}

TEST(Resampler, PassesTheAudibleBandAndStopsWhatWouldAlias) {
    const std::vector<float> high = Resampled(Sine(18000, 44100, 8820), 44100, 48000, 1470);
    const ToneFit fit = FitTone(std::span(high).subspan(480, 4800), 18000, 48000);
    EXPECT_NEAR(fit.sine, 0.5 * 0.98, 1e-3);
    EXPECT_LT(fit.residualDb, -85);

    // 30 kHz lies above the 24 kHz that 48 kHz audio can carry and would fold down to 18 kHz. The
    // bound is 80 dB below the tone.
    const std::vector<float> alias = Resampled(Sine(30000, 96000, 9600), 96000, 48000, 1470);
    EXPECT_LT(std::ranges::max(std::span(alias).subspan(100, 4000)), 0.5 * 1e-4);
}

TEST(Resampler, OutputDoesNotDependOnHowTheInputIsCut) {
    const std::vector<float> in = Sine(997, 44100, 5000);
    // In the last pair an output sample is further from the next than the filter is long.
    for (const auto& [from, to] : {std::pair{44100, 48000}, {48000, 44100}, {192000, 801}}) {
        const std::vector<float> whole = Resampled(in, from, to, in.size());
        for (const size_t block : {1U, 31U, 1470U}) EXPECT_EQ(Resampled(in, from, to, block), whole) << block;
    }
}

TEST(Resampler, SixteenBitOutputIsTheFloatOutputRoundedAndSaturated) {
    std::vector<int16_t> square(3000);
    std::vector<float> floats(square.size());
    for (size_t i = 0; i < square.size(); ++i) {
        // A full-scale square wave, 50 samples up and 50 down, overshoots when filtered. The check
        // on the maximum makes sure that saturation is really exercised.
        square[i] = i / 50 % 2 == 0 ? INT16_MAX : INT16_MIN;
        floats[i] = static_cast<float>(square[i]) / 32768;
    }
    const std::vector<float> exact = Resampled(floats, 44100, 48000, 700);
    ASSERT_GT(std::ranges::max(exact), 1);
    std::vector<int16_t> expected;
    expected.reserve(exact.size());
    for (const float sample : exact)
        expected.push_back(static_cast<int16_t>(std::clamp(std::nearbyint(sample * 32768), -32768.0F, 32767.0F)));

    EXPECT_EQ(Resampled(square, 44100, 48000, 700), expected);
}

TEST(Resampler, ChannelThatJoinsIsAlignedAndDisturbsNoOther) {
    const std::vector<float> tone = Sine(1000, 44100, 882);
    const std::vector<float> half(tone.begin(), tone.begin() + 441);
    const std::vector<float> rest(tone.begin() + 441, tone.end());
    MResamplerSet resampler;
    // The output has three channels from the start, while the input brings one and then two. The
    // third is never fed and must still reach the full 960 samples, as silence.
    MChannelsBuffer out = BufferOf<float>({{}, {}, {}});

    for (const Planes<float>& block : {Planes<float>{half}, Planes<float>{rest, rest}}) {
        MChannelsBuffer in = BufferOf(block);
        ASSERT_EQ(resampler.Resample(SampleKind::Float, 44100, in, 48000, out), S_OK);
    }
    ASSERT_EQ(resampler.Flush(SampleKind::Float, out), S_OK);

    // The late channel has to match one that was silent for its first 441 samples, which become
    // 441 * 48000 / 44100 = 480 output samples. Comparison starts there.
    std::vector<float> late(441);
    late.insert(late.end(), rest.begin(), rest.end());
    const Planes<float> planes = PlanesOf<float>(out);
    EXPECT_EQ(planes[0], Resampled(tone, 44100, 48000, 882));
    // The new channel cannot ring before it came.
    const std::vector<float> expected = Resampled(late, 44100, 48000, 882);
    EXPECT_TRUE(std::equal(expected.begin() + 480, expected.end(), planes[1].begin() + 480));
    EXPECT_EQ(planes[2], std::vector<float>(960));
}

}  // namespace
}  // namespace kx
