#include "support/wait.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

// A capture that has frames, and follows whatever format comes.
struct Signal : testing::Test, Station {
    Signal() {
        rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
        ThrowIfFailed(capture.Start());
        Step();
    }

    Frame Step() { return StepToAFrame(rig, NTV2_CHANNEL1, capture); }

    bool Restarts(uint64_t _times) {
        return rig.WaitForStatus(NTV2_CHANNEL1, [=](const ChannelStatus& _status) { return _status.starts > _times; });
    }

    Capture capture{module, NTV2_CHANNEL1};
};

TEST_F(Signal, ComesBackWithABreakWhenTheCableDoes) {
    rig.Unplug(Sdi(1));
    ASSERT_TRUE(rig.WaitForStatus(
        NTV2_CHANNEL1, [](const ChannelStatus& _status) { return _status.state == NTV2_AUTOCIRCULATE_DISABLED; }));
    rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});

    const Frame first = Step();
    EXPECT_TRUE(IsBreak(first));
    const Frame second = Step();
    EXPECT_FALSE(IsBreak(second));
    EXPECT_EQ(PatternOf(second), PatternOf(first) + 1);
}

TEST_F(Signal, IsFollowedThroughChangesOfFormat) {
    uint64_t changes = 0;
    for (const auto& [sent, format] : {std::pair{NTV2_FORMAT_720p_5994, eMVF_HD720_5994p},
                                       {NTV2_FORMAT_625_5000, eMVF_PAL},
                                       {NTV2_FORMAT_1080p_5000_A, eMVF_HD1080_50p}}) {
        const Generator generator{sent};
        rig.Generate(Sdi(1), generator);
        ASSERT_TRUE(Restarts(++changes));
        const Frame frame = Step();
        EXPECT_EQ(InfoOf(frame).props.video.videoFormat, format);
        EXPECT_TRUE(IsBreak(frame));
        EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
    }
}

TEST_F(Signal, BothObjectsCloseWhileNoInterruptsComeAndWorkAfterwards) {
    const Playout playout(module, NTV2_CHANNEL2);
    const Frame frame = runtime.MakeFrame(eMVF_HD1080_50i);
    ASSERT_EQ(playout.Put(frame.Get()), S_OK);

    rig.Change([](BoardState& _board) { _board.interruptsStopped = true; });
    // The board's ring fills, and then the host is told that its frames are not played.
    EXPECT_TRUE(Eventually([&] {
        rig.Step();
        return playout.Put(frame.Get()) == S_FALSE;
    }));
    EXPECT_EQ(playout.Close(), S_OK);
    EXPECT_EQ(capture.Close(), S_OK);

    rig.Change([](BoardState& _board) { _board.interruptsStopped = false; });
    ASSERT_EQ(capture.Start(), S_OK);
    EXPECT_NE(PatternOf(Step()), UINT32_MAX);
    const uint64_t transfers = rig.Status(NTV2_CHANNEL2).transfers;
    ASSERT_EQ(playout.Put(frame.Get()), S_OK);
    EXPECT_TRUE(rig.WaitForTransfers(NTV2_CHANNEL2, transfers + 1));
}

}  // namespace
}  // namespace kx::test
