#include <thread>

#include "ntv2devicescanner.h"
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

using namespace std::chrono_literals;

// Keeps three frames in the ring of channel 1, each with its number as audio, and starts a ring that is not started
// once they are there.
std::jthread Player(Workbench& _bench) {
    return std::jthread([&](const std::stop_token& _stop) {
        HostFrame frame;
        for (int32_t number = 1; !_stop.stop_requested();) {
            if (_bench.rig.Status(NTV2_CHANNEL1).level < 3) {
                frame.audio.assign(size_t{1920} * 8, number++);
                frame.Transfer(_bench.card, NTV2_CHANNEL1);
            } else if (_bench.rig.Status(NTV2_CHANNEL1).state == NTV2_AUTOCIRCULATE_INIT) {
                _bench.card.AutoCirculateStart(NTV2_CHANNEL1);
            } else {
                _bench.card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1);
            }
        }
    });
}

// One board each: in multi-format mode a board runs only rates of one family side by side.
TEST(Clocks, EachChannelIsInterruptedAtItsOwnRate) {
    const std::pair<NTV2VideoFormat, ULWord> cases[] = {
        {kHd, 500}, {NTV2_FORMAT_720p_5994, 1200}, {NTV2_FORMAT_1080p_2398, 480}, {NTV2_FORMAT_1080p_5000_B, 1001}};
    for (const auto& [format, frames] : cases) {
        Workbench bench;
        bench.rig.Generate(Sdi(2), {.format = format, .audioChannels = 0});
        bench.SetUpStores(NTV2_CHANNEL2, 1, format);
        bench.StartInput(NTV2_CHANNEL2);
        bench.rig.Advance(20'020ms);
        const ChannelStatus status = bench.rig.Status(NTV2_CHANNEL2);
        EXPECT_EQ(status.processed + status.dropped + 1, frames) << "the last one is not complete";
    }
}

// As AJA's driver: a picture that is not progressive, nor of level B, interrupts at each field, and AutoCirculate
// takes and plays a frame at the first field only.
TEST(Clocks, AnInterlacedPictureInterruptsAtEachFieldAndCirculatesAtTheFirst) {
    constexpr auto kInterrupt = 20ms;  // a field of 25 frames or a frame of 50 each second
    const std::pair<NTV2VideoFormat, ULWord> cases[] = {
        {kHd, 2}, {NTV2_FORMAT_1080psf_2500_2, 2}, {kSd, 2}, {NTV2_FORMAT_1080p_5000_B, 1}, {NTV2_FORMAT_720p_5000, 1}};
    for (const auto& [format, perFrame] : cases) {
        SCOPED_TRACE(format);
        Workbench bench;
        bench.Loop(format);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(bench.Send(NTV2_CHANNEL1, Black(format)));
        for (int i = 0; i < 4; ++i) {
            bench.rig.Advance(kInterrupt);
            EXPECT_TRUE(bench.card.WaitForOutputVerticalInterrupt(NTV2_CHANNEL1));
            EXPECT_TRUE(bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL2));
        }
        const ULWord frames = 4 / perFrame;
        EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL1).processed, frames);
        EXPECT_EQ(bench.rig.Status(NTV2_CHANNEL2).processed, frames - 1) << "the first is still coming in";
    }
}

TEST(Clocks, AWaitNeedsASubscriptionAndRemembersOneInterrupt) {
    Workbench bench;
    bench.Loop(kSd);
    bench.rig.Step(2);
    EXPECT_TRUE(bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL2));
    EXPECT_FALSE(bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL2));
    bench.rig.Step();
    EXPECT_FALSE(CNTV2Card(0).WaitForInputVerticalInterrupt(NTV2_CHANNEL2));
}

TEST(Clocks, SteppedKeepsInStepWithAThread) {
    Workbench bench;
    bench.Loop(kSd);
    const std::jthread player = Player(bench);
    ASSERT_TRUE(bench.rig.StepWhenWaiting(NTV2_CHANNEL1, 50));
    const ChannelStatus status = bench.rig.Status(NTV2_CHANNEL1);
    EXPECT_EQ(std::tuple(status.processed, status.dropped, status.transfers), std::tuple(50U, 0U, 52U));
}

TEST(Clocks, FreeRunningLosesNoFrameAndCanLeavePicturesUnmoved) {
    Workbench bench(DEVICE_ID_CORVID88, Clock::FreeRunning);
    bench.rig.MovePictures(false);
    bench.Loop(kSd, kYcbcr, Ring::Initialised);
    const std::jthread player = Player(bench);
    ASSERT_TRUE(bench.rig.WaitForTransfers(NTV2_CHANNEL1, 3));

    HostFrame frame;
    frame.video = Noise(kSd);
    frame.audio.resize(100'000);
    // Over three minutes of pictures, which would not fit the test's time in real time.
    for (int32_t expected = 1; expected <= 5000;) {
        if (bench.rig.Status(NTV2_CHANNEL2).level == 0) {
            bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL2);
            continue;
        }
        ASSERT_TRUE(frame.Transfer(bench.card, NTV2_CHANNEL2));
        if (expected > 1 || frame.audio[0] != 0) {
            ASSERT_EQ(frame.audio[0], expected++);
        }
    }
    EXPECT_SAME_BYTES(frame.video, Noise(kSd));
}

// AJA's Windows interface gives up a wait for an interrupt after 50 ms. An input without a signal has none, and a
// free-running clock runs on for the wait no further than that: 1080p50 on an output goes out twice meanwhile.
TEST(Clocks, AWaitForAnInterruptGivesUpAfter50Ms) {
    Workbench bench(DEVICE_ID_CORVID88, Clock::FreeRunning);
    bench.SetUpStores(NTV2_CHANNEL1, 1, NTV2_FORMAT_1080p_5000_A);
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL1, true));
    bench.Connect({{NTV2_XptSDIOut1Input, NTV2_XptFrameBuffer1YUV}});
    bench.rig.Record(Sdi(1));
    ASSERT_TRUE(bench.card.SubscribeInputVerticalEvent(NTV2_CHANNEL3));
    EXPECT_FALSE(bench.card.WaitForInputVerticalInterrupt(NTV2_CHANNEL3));
    EXPECT_EQ(bench.rig.TakeRecorded(Sdi(1)).size(), 2U);
}

TEST(Clocks, FreeRunningLeavesAnAbandonedChannelBehind) {
    Workbench bench(DEVICE_ID_CORVID88, Clock::FreeRunning);
    bench.Loop(kSd);
    const std::jthread player = Player(bench);
    EXPECT_TRUE(bench.rig.WaitForStatus(NTV2_CHANNEL2, [](const ChannelStatus& _in) { return _in.dropped > 100; }));
}

TEST(Clocks, WithoutARigACabledCorvid88RunsInRealTime) {
    NTV2DeviceInfo info;
    ASSERT_EQ(CNTV2DeviceScanner::GetNumDevices(), 1U);
    ASSERT_TRUE(CNTV2DeviceScanner::GetDeviceInfo(0, info));
    EXPECT_EQ(info.deviceIdentifier, "Corvid88 - 0");

    const auto start = std::chrono::steady_clock::now();
    CNTV2Card card(0);
    card.EnableChannel(NTV2_CHANNEL7);
    card.SetSDITransmitEnable(NTV2_CHANNEL7, true);
    card.Connect(NTV2_XptSDIOut7Input, NTV2_XptFrameBuffer7YUV);
    card.SubscribeInputVerticalEvent(NTV2_CHANNEL8);
    EXPECT_EQ(card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI8), NTV2_FORMAT_1080i_5994);
    // Seven frames of fields.
    EXPECT_TRUE(card.WaitForInputVerticalInterrupt(NTV2_CHANNEL8, 14));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

}  // namespace
}  // namespace ntv2sim::test
