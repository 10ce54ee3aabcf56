// The audio, time and timecode of captured frames.
#include <cmath>

#include "base/clock.h"
#include "capture/frame_times.h"
#include "fixture.h"
#include "media/media_text.h"

namespace kx::test {
namespace {

using Frames = CaptureTest;

TEST_F(Frames, FollowEachOtherWithUnbrokenAudioAndExactTimes) {
    AddBoard(DEVICE_ID_CORVID88);
    const Generator generator{NTV2_FORMAT_525_5994};
    rig.Generate(Sdi(1), generator);
    Host host = Open();
    // The generator's number for the first frame that arrives is not fixed, so later frames are
    // judged by their distance from it.
    std::optional<uint32_t> first;
    for (int count = 0; count < 7; ++count) {
        const Frame frame = host.Next();
        first = first.value_or(NumberOf(frame));
        EXPECT_EQ(NumberOf(frame), *first + count);
        EXPECT_EQ(AudioOf<int32_t>(frame), generator.FrameAt(*first + count).audio.samples);
        const MFrameInfo info = InfoOf(frame);
        // Times are in units of 100 ns, and a frame lasts 333666.67 of them. Each time is rounded
        // from the frame count and not added up, so frame 1 starts at 333667, frame 2 at 667333
        // and frame 3 at exactly 1001000.
        EXPECT_EQ(info.time.start, std::llround(count * 1001e7 / 30000));
        EXPECT_EQ(info.time.stop, std::llround((count + 1) * 1001e7 / 30000));
        EXPECT_NE(info.time.flags & kFrameLive, 0U);
        EXPECT_FALSE(IsBreak(frame));
        EXPECT_EQ(info.props.locked, 1);
    }
    EXPECT_EQ(runtime.LastCreateOptions(), L"no_fill=true gpu=false");
}

TEST_F(Frames, AudioIsLabelledAsTheBoardWasSet) {
    AddBoard(DEVICE_ID_CORVID88);
    // In the last row 2 channels are asked for, but the board delivers 16. The label has to follow
    // the board, or a reader would split the samples wrongly.
    const struct {
        int wantedChannels;
        int rate;
        int channels;
    } cases[] = {{8, 48000, 8}, {16, 96000, 16}, {2, 48000, 16}};
    for (const auto& [wantedChannels, rate, channels] : cases) {
        const Generator generator{.format = NTV2_FORMAT_625_5000,
                                  .audioChannels = channels,
                                  .audioRate = rate == 96000 ? NTV2_AUDIO_96K : NTV2_AUDIO_48K};
        rig.Generate(Sdi(1), generator);
        Host host = Open();
        ASSERT_EQ(host.Want(AudProps{wantedChannels, rate, 32}), S_OK);
        const Frame frame = host.Next();
        EXPECT_EQ(InfoOf(frame).props.audio.channels, channels);
        EXPECT_EQ(InfoOf(frame).props.audio.sampleRate, rate);
        EXPECT_EQ(AudioOf<int32_t>(frame), generator.FrameAt(NumberOf(frame)).audio.samples);
    }
}

TEST_F(Frames, AudioChosenOnAnotherBoardIsCutToWhatThisOneHas) {
    AddBoard(DEVICE_ID_KONALHEPLUS);
    AddBoard(DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {NTV2_FORMAT_625_5000});
    Host host = Open();
    // Index 1 lies on the second board, which takes 16 channels at 96 kHz. Going back to index 0
    // keeps that wish, though the first board can do no more than 8 channels at 48 kHz.
    ASSERT_EQ(host->DeviceSet(eMDT_Video, 1, nullptr), S_OK);
    ASSERT_EQ(host.Want(AudProps{16, 96000, 32}), S_OK);
    ASSERT_EQ(host->DeviceSet(eMDT_Video, 0, nullptr), S_OK);
    const AudProps audio = InfoOf(host.Next()).props.audio;
    EXPECT_EQ(audio.channels, 8);
    EXPECT_EQ(audio.sampleRate, 48000);
}

TEST_F(Frames, AudioSwitchHoldsFromTheNextFrame) {
    AddBoard(DEVICE_ID_CORVID88);
    rig.Generate(Sdi(1), {NTV2_FORMAT_625_5000});
    Host host = Open();
    // One frame at 25 frames per second holds 48000 / 25 = 1920 samples of each channel.
    EXPECT_EQ(InfoOf(host.Next()).audioSamples, 1920U);
    // The case of the value matters in this sequence: after "TRUE" the next frame has no sound,
    // and "true" brings it back.
    host.Set(L"_audio_enabled_", L"TRUE");
    EXPECT_EQ(InfoOf(host.Next()).audioBytes, 0U);
    host.Set(L"_audio_enabled_", L"true");
    EXPECT_EQ(InfoOf(host.Next()).audioSamples, 1920U);
}

TEST_F(Frames, TimecodeIsThatOfTheChannelsOwnInput) {
    AddBoard(DEVICE_ID_CORVID88);
    const struct {
        NTV2VideoFormat format;
        TimecodeFormat counting;
        uint32_t flags;
    } cases[] = {
        {NTV2_FORMAT_1080i_5000, kTCFormat25fps, 0x1020},
        {NTV2_FORMAT_1080i_5994, kTCFormat30fpsDF, 0x1041},
        {NTV2_FORMAT_720p_5994, kTCFormat60fpsDF, 0x1141},
    };
    for (const auto& row : cases) {
        // Input 1 carries a timecode too, as a decoy. The input's number is written as the hour,
        // so 3 hours in the result prove that channel 3 read its own connector.
        for (const ULWord input : {1, 3}) {
            // Captures by value, because the rig keeps the generator after this round of the loop
            // has ended. At 20 minutes and 30 seconds no drop-frame numbers are left out, so the
            // frame field is simply the picture's number.
            const auto stamp = [=](uint32_t _number, ntv2sim::Frame& _frame) {
                CRP188(_number, 30, 20, input, row.counting).GetRP188Reg(_frame.timecodes.vitc);
            };
            rig.Generate(Sdi(static_cast<int>(input)), {.format = row.format, .edit = stamp});
        }
        Host host = Open(NTV2_CHANNEL3);
        const Frame frame = host.Next();
        const MTimecode timecode = InfoOf(frame).time.timecode;
        EXPECT_EQ(std::tie(timecode.hours, timecode.minutes, timecode.seconds, timecode.frames),
                  std::tuple(3, 20, 30, static_cast<int>(NumberOf(frame))));
        EXPECT_EQ(timecode.flags, row.flags);
    }
}

TEST_F(Frames, CountedTimecodeIsTakenFromTheClockAtEverySetup) {
    constexpr int64_t kFramesPerDay = 25 * 86'400;
    // The local time as a count of frames at 25 per second, the unit of the timecode's frameCount.
    const auto now = [] { return LocalFileTime() / (kTicksPerSecond / 25); };
    AddBoard(DEVICE_ID_CORVID88);
    Host host = Open();
    ASSERT_EQ(host.Start(), S_OK);
    for (const uint64_t setup : {1, 2}) {
        const int64_t before = now();
        rig.Generate(Sdi(1), {NTV2_FORMAT_625_5000});
        const int64_t counted = InfoOf(host.FirstOfSetup(setup)).time.timecode.frameCount;
        // The difference is wrapped to one day, so a test that runs over midnight still passes:
        // from 2159999 to 3 is 4 frames. The one frame on the right allows for the rounding of
        // both readings.
        EXPECT_LE((counted - before % kFramesPerDay + kFramesPerDay) % kFramesPerDay, now() + 1 - before);
        // The channel has to be seen stopped before the signal returns, so that the next round
        // gets a real second set-up with a new reading of the clock.
        rig.Unplug(Sdi(1));
        WaitUntilStopped(NTV2_CHANNEL1);
    }
}

TEST(CountedTimecode, CountsOnFromTheTimeOfDayAndWrapsAtMidnight) {
    // A whole number of days, so the time of day is exactly zero. 80 ms before it are two frames
    // of 40 ms, which gives frame 23 of the last second.
    constexpr int64_t kMidnight = int64_t{155'000} * 86'400 * kTicksPerSecond;
    const auto text = [](const MFrameTime& _time) { return Timecode2Str(_time.timecode); };
    FrameTimes times(25);
    // The board's own timecode may have lasted for a while. The clock is read only once.
    EXPECT_EQ(text(times.TimeOf(500, nullptr, kMidnight - 80 * kTicksPerMs)), L"23:59:59:23");
    // The clock argument is 0 here. If it were read again, the count would jump instead of going
    // on to frame 24 and then wrapping.
    EXPECT_EQ(text(times.TimeOf(501, nullptr, 0)), L"23:59:59:24");
    EXPECT_EQ(text(times.TimeOf(502, nullptr, 0)), L"00:00:00:00");

    // At 50 frames per second, 420 ms are 21 frames. They are written in pairs, so frame 21 is the
    // second half of pair 10, shown as "10.1".
    EXPECT_EQ(text(FrameTimes(50).TimeOf(0, nullptr, kMidnight + 420 * kTicksPerMs)), L"00:00:00:10.1");
    // A rate of zero allows no counting, so the timecode is marked invalid.
    EXPECT_EQ(FrameTimes(0).TimeOf(0, nullptr, kMidnight).timecode.flags, kTimecodeInvalid);
}

}  // namespace
}  // namespace kx::test
