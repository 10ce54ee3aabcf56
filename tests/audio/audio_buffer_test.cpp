/*
 * Drives a queue through putting, reading, removing and reformatting audio, then compares what it
 * holds with small values worked out by hand. Init or the first usable block fixes the format, and
 * later blocks are converted to it. Reading leaves the samples where they are, so a test can look
 * twice and has to remove them itself.
 */
#include "audio/audio_buffer.h"

#include "support/allocation_count.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kx {
namespace {

constexpr AudProps kStereo16{2, 48000, 16, 0};
constexpr AudProps kStereo32{2, 48000, 32, 0};
using Shorts = std::vector<int16_t>;
using Ints = std::vector<int32_t>;

// The size is passed in bytes, so a vector may end in the middle of a multichannel sample.
template <class Sample>
HRESULT Put(MAudioBuffer2& _queue, const AudProps& _props, const std::vector<Sample>& _samples, bool _remap = false) {
    return _queue.PutAudio(_props, _samples.data(), _samples.size() * sizeof(Sample), _remap);
}

// Sample must match the queue's present format, because the byte count is simply divided by its
// size.
template <class Sample>
std::vector<Sample> Held(MAudioBuffer2& _queue) {
    std::vector<Sample> samples(static_cast<size_t>(_queue.SamplesToBytes(_queue.SamplesCount())) / sizeof(Sample));
    _queue.GetAudioTo(samples.data(), MAudioBuffer2::kAllSamples);
    return samples;
}

TEST(AudioBuffer, TakesTheFirstFormatAndConvertsLaterBlocksToIt) {
    MAudioBuffer2 queue;
    EXPECT_EQ(Put(queue, {2, 48000, 12, 0}, Shorts{1, 2}), E_INVALIDARG);
    EXPECT_FALSE(queue.IsReady());

    // Both values fit the 24 significant bits of a float, so float storage would return them
    // unchanged.
    ASSERT_EQ(Put(queue, kStereo32, Ints{0x100, -0x12345600}), S_OK);
    // A null pointer stands for silence: 4 bytes of 16-bit stereo make one sample of two zeros.
    ASSERT_EQ(queue.PutAudio(kStereo16, nullptr, 4, false), S_OK);
    // Six bytes hold one and a half stereo samples, so the 5 is dropped. INT16_MAX must reach
    // INT32_MAX, not 0x7FFF0000.
    ASSERT_EQ(Put(queue, kStereo16, Shorts{INT16_MIN, INT16_MAX, 5}), S_OK);

    EXPECT_EQ(Held<int32_t>(queue), (Ints{0x100, -0x12345600, 0, 0, INT32_MIN, INT32_MAX}));
}

TEST(AudioBuffer, ChangesOfChannelCountAddNoSamples) {
    MAudioBuffer2 queue;
    ASSERT_EQ(queue.Init(kStereo16), S_OK);
    const Shorts surround{1, 2, 10, 100, 1000, 2000};

    // Remapping sends channels 2 and 3 to both sides and the last two to one side each: 1 + 10 +
    // 100 + 1000 = 1111 and 2 + 10 + 100 + 2000 = 2112.
    Put(queue, {6, 48000, 16, 0}, surround, true);
    Put(queue, kStereo16, Shorts{7, 8});
    // Without remapping the first two channels are taken as they are, giving 1 and 2.
    Put(queue, {6, 48000, 16, 0}, surround, false);
    Put(queue, {1, 48000, 16, 0}, Shorts{9}, true);
    queue.PutAudio({6, 48000, 16, 0}, nullptr, 12, true);
    Put(queue, kStereo16, Shorts{3, 4});

    EXPECT_EQ(Held<int16_t>(queue), (Shorts{1111, 2112, 7, 8, 1, 2, 9, 0, 0, 0, 3, 4}));
}

TEST(AudioBuffer, GetPadsWithSilenceAndRemoveReportsWhatIsLeft) {
    MAudioBuffer2 queue;
    Put(queue, kStereo16, Shorts{1, 2, 3, 4, 5, 6});
    uint8_t* block = nullptr;
    int left = -1;

    EXPECT_EQ(queue.GetAudio(&block, 0), 0);
    EXPECT_EQ(queue.GetAudio(&block, MAudioBuffer2::kAllSamples), 3);
    EXPECT_EQ(queue.RemoveAudio(2, &left), 2);
    EXPECT_EQ(left, 1);
    // The result counts the one real sample, but the block spans all three requested, with zeros
    // behind it. Copying 12 bytes relies on that.
    ASSERT_EQ(queue.GetAudio(&block, 3), 1);
    Shorts got(6);
    std::memcpy(got.data(), block, 12);
    EXPECT_EQ(got, (Shorts{5, 6, 0, 0, 0, 0}));

    // The requested count comes back while anything is held, even 5 for one sample; an empty queue
    // answers 0.
    EXPECT_EQ(queue.RemoveAudio(5, &left), 5);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(queue.RemoveAudio(5), 0);
    Put(queue, kStereo16, Shorts{1, 2, 3, 4});
    EXPECT_EQ(queue.RemoveAudio(MAudioBuffer2::kAllSamples), 2);
    EXPECT_EQ(queue.SamplesCount(), 0);
}

TEST(AudioBuffer, BlockAtItsOwnRateComesBehindTheResampledTail) {
    MAudioBuffer2 queue;
    queue.Init({1, 48000, 16, 0});

    Put(queue, {1, 24000, 16, 0}, Shorts(100, 10000));
    // The resampler keeps back the last 32 input samples until more follow, so 68 of the 100 come
    // out, doubled to 136.
    EXPECT_EQ(queue.SamplesCount(), 2 * (100 - 32));
    // A block at the queue's own rate has to flush those 32 first, which completes the 200 samples
    // ahead of the -1.
    Put(queue, {1, 48000, 16, 0}, Shorts{-1});
    Put(queue, {1, 48000, 16, 0}, Shorts{-2});

    const Shorts held = Held<int16_t>(queue);
    ASSERT_EQ(held.size(), 200U + 2);
    EXPECT_EQ(held[100], 9800);
    EXPECT_EQ(held[200], -1);
    EXPECT_EQ(held[201], -2);
}

TEST(AudioBuffer, FormatChangeConvertsWhatIsHeld) {
    MAudioBuffer2 queue;
    Put(queue, kStereo16, Shorts{0x1234, -0x4000});

    // A zero field keeps the present value, and the result is the number of samples held.
    EXPECT_EQ(queue.ChangeAudProps({3, 0, 32, 0}), 1);
    EXPECT_EQ(Held<int32_t>(queue), (Ints{0x12340000, -0x40000000, 0}));
    EXPECT_EQ(queue.ChangeAudProps({0, 0, kFloatSamples, 0}), 1);
    EXPECT_EQ(Held<float>(queue), (std::vector<float>{0x1234 / 32768.0F, -0.5F, 0}));
    EXPECT_EQ(queue.ChangeAudProps({200, 0, 16, 0}), E_INVALIDARG);
    // The refused change before this left the audio intact. Now the first channel survives
    // unmixed; a sum would give 0x1234 - 0x4000.
    EXPECT_EQ(queue.ChangeAudProps({1, 0, 16, 0}), 1);
    EXPECT_EQ(Held<int16_t>(queue), Shorts{0x1234});

    Put(queue, queue.Format(), Shorts(511, 10000));
    // Of 512 held samples 32 stay in the resampler, and 480 * 44100 / 48000 = 441. The last one is
    // 98 per cent of 10000 on the left and silent in the added channel.
    EXPECT_EQ(queue.ChangeAudProps({2, 44100, 0, 0}), 441);
    const Shorts held = Held<int16_t>(queue);
    EXPECT_EQ(Shorts(held.end() - 2, held.end()), (Shorts{9800, 0}));
}

TEST(AudioBuffer, NewFormatInheritsNothingThatWouldPlayAsNoise) {
    MAudioBuffer2 queue;
    queue.Init(kStereo16);
    Put(queue, {2, 44100, 16, 0}, Shorts(200, 10000));
    ASSERT_GT(queue.SamplesCount(), 0);

    // The 44100 Hz block left a tail in the resampler. Init must drop it too, or the next block at
    // the queue's own rate would flush it ahead of the 256.
    ASSERT_EQ(queue.Init({2, 96000, 32, 0}), S_OK);
    Put(queue, queue.Format(), Ints{256, 512});

    EXPECT_EQ(Held<int32_t>(queue), (Ints{256, 512}));
}

TEST(AudioBuffer, DisabledQueueTakesNothingUntilItGetsAFormat) {
    MAudioBuffer2 queue;
    Put(queue, kStereo16, Shorts{1, 2});

    EXPECT_EQ(queue.ChangeAudProps({-1, 0, 0, 0}), 0);
    // The value is ERROR_NOT_SUPPORTED as an HRESULT: a disabled queue does not adopt the format
    // of a block.
    EXPECT_EQ(Put(queue, kStereo16, Shorts{1, 2}), static_cast<HRESULT>(0x80070032));
    uint8_t* block = nullptr;
    EXPECT_EQ(queue.GetAudio(&block, 10), 0);
    EXPECT_EQ(block, nullptr);

    EXPECT_EQ(queue.ChangeAudProps(kStereo16), S_OK);
    Put(queue, kStereo16, Shorts{3, 4});
    EXPECT_EQ(Held<int16_t>(queue), (Shorts{3, 4}));
}

TEST(AudioBuffer, FreeKeepsTheFormatUnlessToldNotTo) {
    MAudioBuffer2 queue;
    Put(queue, kStereo16, Shorts{1, 2});

    queue.Free(false);
    // The format is still 16-bit, so 0x30000 / 65536 = 3.
    Put(queue, kStereo32, Ints{0x30000, 0x40000});
    EXPECT_EQ(Held<int16_t>(queue), (Shorts{3, 4}));

    queue.Free(true);
    Put(queue, kStereo32, Ints{0x30000, 0x40000});
    EXPECT_EQ(Held<int32_t>(queue), (Ints{0x30000, 0x40000}));
}

TEST(AudioBuffer, OverflowIsReportedAndKeepsTheFormat) {
    // The blocks overflow on different routes: the same format, another channel count and another
    // rate.
    for (const AudProps& block : {kStereo32, AudProps{1, 48000, 32, 0}, AudProps{2, 44100, 32, 0}}) {
        MAudioBuffer2 queue;
        // At 4 bytes a sample this takes 10,485,756 bytes per channel, one sample short of the 10
        // MiB that the storage refuses.
        ASSERT_EQ(queue.PutAudio(kStereo32, nullptr, size_t{2'621'439} * 8, false), S_OK);

        EXPECT_EQ(queue.PutAudio(block, nullptr, 800, false), E_OUTOFMEMORY);
        EXPECT_EQ(queue.SamplesCount(), 0);

        EXPECT_EQ(Put(queue, {1, 48000, 16, 0}, Shorts{INT16_MIN}), S_OK);
        EXPECT_EQ(Held<int32_t>(queue), (Ints{INT32_MIN, 0}));
    }
}

TEST(AudioBuffer, SteadyPlayoutAllocatesNothing) {
    const std::pair<AudProps, AudProps> streams[] = {
        {{16, 48000, 32, 0}, {16, 48000, 32, 0}},
        {{6, 48000, 24, 0}, kStereo32},
        {{2, 44100, 16, 0}, {16, 48000, 32, 0}},
        {{2, 44100, kFloatSamples, 0}, kStereo16},
    };
    for (const auto& stream : streams) {
        const AudProps& in = stream.first;
        const AudProps& out = stream.second;
        MAudioBuffer2 queue;
        // A resampled stream's first block yields fewer than 1920 samples, since 32 of its input
        // are kept back. The 100 samples of silence cover that gap.
        queue.PutAudio(out, nullptr, static_cast<size_t>(AudProps_SamplesToBytes(out, 100)), false);
        const std::vector<uint8_t> frame(static_cast<size_t>(AudProps_SamplesToBytes(in, in.sampleRate / 25)), 1);
        const auto play = [&](int _frames) {
            for (uint8_t* block = nullptr; _frames > 0; --_frames) {
                Put(queue, in, frame, true);
                ASSERT_EQ(queue.RemoveAudio(queue.GetAudio(&block, 1920)), 1920);
            }
        };
        // The first rounds may allocate while buffers grow, so counting starts after them.
        play(3);

        const size_t before = test::AllocationCount();
        play(50);
        EXPECT_EQ(test::AllocationCount(), before);
    }
}

}  // namespace
}  // namespace kx
