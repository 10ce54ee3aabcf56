#include <algorithm>

#include "playout/player.h"

namespace kx::test {
namespace {

using Samples = std::vector<int32_t>;

constexpr AudProps kMono{1, 48000, 32};

// The first channel of all that was recorded.
Samples Heard(const std::vector<ntv2sim::Frame>& _frames) {
    Samples samples;
    for (const ntv2sim::Frame& frame : _frames) {
        for (size_t at = 0; at < frame.audio.samples.size(); at += frame.audio.channels) {
            samples.push_back(frame.audio.samples[at]);
        }
    }
    return samples;
}

// Values that a float holds exactly.
Samples Ramp(int _first, int _count) {
    Samples samples(_count);
    std::ranges::generate(samples, [&] { return _first++ << 12; });
    return samples;
}

TEST(PlayoutAudio, IsUnbrokenAtAFractionalRateOneSampleLate) {
    Studio studio;
    studio.rig.Record(Sdi(4));
    const Player player(studio.rig, 3);
    for (int number = 0; number < 10; ++number) {
        const Frame frame = studio.runtime.MakeFrame(eMVF_NTSC);
        const int first = number * 8008 / 5;
        PutAudio(frame, kMono, Ramp(1 + first, (number + 1) * 8008 / 5 - first));
        player.Play(frame);
    }
    EXPECT_TRUE(Heard(studio.Recorded(Sdi(4))) == Ramp(0, 2 * 8008));
}

// A picture that goes once more while the host is late brings silence of its own, and the samples that wait stay for
// the next frame.
TEST(PlayoutAudio, ARepeatLeavesTheSamplesThatWait) {
    Studio studio;
    studio.rig.Record(Sdi(4));
    const Player player(studio.rig, 3, {{L"audio_overflow.reset", L"false"}});
    const Frame first = studio.Picture(eMVF_NTSC, 0, 1);
    PutAudio(first, kMono, Ramp(1, 2 * 8008 / 5));
    player.Play(first);
    ASSERT_TRUE(studio.rig.StepWhenWaiting(NTV2_CHANNEL4, 3));
    ASSERT_GT(studio.rig.Status(NTV2_CHANNEL4).transfers, 1U);
    for (uint32_t number = 2; number < 4; ++number) player.Play(studio.Picture(eMVF_NTSC, 0, number));

    // The silent repeats are not recorded; the second frame goes on where the first stopped.
    const std::vector<ntv2sim::Frame> frames = studio.Recorded(Sdi(4));
    ASSERT_EQ(frames.size(), 3U);
    const Samples once = Heard({frames[0]});
    const Samples next = Heard({frames[1]});
    EXPECT_TRUE(once == Ramp(0, static_cast<int>(once.size())));
    EXPECT_TRUE(!next.empty() && next == Ramp(static_cast<int>(once.size()), static_cast<int>(next.size())));
}

TEST(PlayoutAudio, AnyFormatBecomesTheBoards) {
    Studio studio;
    const Player player(studio.rig, 2, {{L"audio_overflow.reset", L"false"}});
    const Frame frame = studio.runtime.MakeFrame(eMVF_PAL);
    PutAudio(frame, {2, 44100, 16}, std::vector<int16_t>(size_t{2} * 1764, 0x1000));
    player.Play(frame);
    player.Show(frame);
    const ntv2sim::Audio audio = studio.On(Sdi(3)).audio;
    ASSERT_EQ(audio.samples.size(), 16U * 1920);
    // The resampler has a gain of 0.98.
    EXPECT_NEAR(audio.samples[16 * 900 + 1], 0.98 * 0x10000000, 0x100000);
}

TEST(PlayoutAudio, PausedAndMuteFramesAreSilentAndSurplusIsDropped) {
    Studio studio;
    studio.rig.Record(Sdi(1));
    const Player player(studio.rig);
    // Pictures of their own, so that a silent frame of the host's is not taken for the output's repeat.
    const Frame tooLong = studio.Picture(eMVF_PAL, 0, 1);
    const Frame paused = studio.Picture(eMVF_PAL, 0, 2);
    PutAudio(tooLong, kMono, Ramp(1, 4800));
    PutAudio(paused, kMono, Ramp(1, 1920));
    SetTime(paused, {.flags = kFrameBreak | kFramePause});
    for (const Frame& frame : {tooLong, paused, studio.Picture(eMVF_PAL, 0, 3)}) player.Play(frame);

    Samples expected = Ramp(0, 1920);
    expected.push_back(4800 << 12);
    expected.resize(size_t{3} * 1920);
    EXPECT_TRUE(Heard(studio.Recorded(Sdi(1))) == expected);
}

TEST(PlayoutAudio, HostMayReplaceTheSamplesOfAFrameThatStillWaits) {
    Studio studio;
    studio.rig.Record(Sdi(1));
    const Player player(studio.rig, 0, {{L"output.buffer_min", L"2"}});
    const Frame frame = studio.runtime.MakeFrame(eMVF_PAL);
    // The first frame and the output's silent repeat of it, which gives a host that puts just in time a frame ahead,
    // fill the ring: the next frame waits.
    player.Send(frame);
    PutAudio(frame, kMono, Ramp(1, 1920));
    ASSERT_EQ(player.Put(frame), S_OK);
    frame->AudioPut(nullptr, 0, nullptr);
    PutAudio(frame, kMono, Samples(1920));

    // The ring starts at the first interrupt, and at the second has room.
    ASSERT_TRUE(studio.rig.StepWhenWaiting(NTV2_CHANNEL1, 2));
    ASSERT_TRUE(studio.rig.WaitForTransfers(NTV2_CHANNEL1, 3));
    const std::vector<ntv2sim::Frame> frames = studio.Recorded(Sdi(1));
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_TRUE(Heard({frames.back()}) == Ramp(1, 1920));
}

TEST(PlayoutAudio, HdmiCarriesEightChannelsOfItsOwnChannel) {
    Studio studio(DEVICE_ID_IO4KPLUS);
    const Player player(studio.rig, 2, {{L"line-out", L"hdmi"}});
    const Frame frame = studio.runtime.MakeFrame(eMVF_PAL);
    PutAudio(frame, kMono, Ramp(1, 1920));
    player.Show(frame);
    EXPECT_EQ(studio.On(ntv2sim::Hdmi()).audio.channels, 8);
    EXPECT_TRUE(Heard({studio.On(ntv2sim::Hdmi())}) == Ramp(0, 1920));
}

}  // namespace
}  // namespace kx::test
