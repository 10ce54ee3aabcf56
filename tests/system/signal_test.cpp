#include <optional>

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

// Without multi-format mode every channel runs the board's one format, and in that mode one family of rates: a capture
// does not follow its input into another while a playout runs beside it, but delivers nothing until it may.
TEST(SignalBesideAPlayout, IsFollowedOnlyIntoWhatTheBoardCanRunBesideIt) {
    const struct {
        const char* name;
        const wchar_t* multiformat;
        NTV2VideoFormat next;
        eMVideoFormat nextFormat;
    } cases[] = {
        {"another format", L"false", NTV2_FORMAT_720p_5000, eMVF_HD720_50p},
        {"another rate in multi-format mode", L"true", NTV2_FORMAT_720p_5994, eMVF_HD720_5994p},
    };
    for (const auto& [name, multiformat, next, nextFormat] : cases) {
        SCOPED_TRACE(name);
        Station station;
        station.rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
        Capture capture(station.module, NTV2_CHANNEL1);
        capture.Set(L"multiformat", multiformat);
        ASSERT_EQ(capture.Start(), S_OK);
        StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        std::optional<Playout> playout(std::in_place, station.module, NTV2_CHANNEL3);
        playout->Set(L"multiformat", multiformat);
        const Frame picture = station.runtime.MakeFrame(eMVF_HD1080_50i);
        ASSERT_EQ(playout->Put(picture.Get()), S_OK);
        // What the board has for both, which a capture that cannot follow leaves as it is.
        const BoardState both = station.rig.State();
        const uint64_t starts = station.rig.Status(NTV2_CHANNEL1).starts;

        station.rig.Generate(Sdi(1), {next});
        const uint64_t looks = station.rig.CallCount("GetInputVideoFormat");
        station.rig.Step();
        // It goes on looking at its input, as it does without a signal.
        ASSERT_TRUE(station.rig.WaitForCalls("GetInputVideoFormat", looks + 3));
        EXPECT_EQ(station.rig.Status(NTV2_CHANNEL1).starts, starts);
        EXPECT_EQ(station.rig.Status(NTV2_CHANNEL1).state, NTV2_AUTOCIRCULATE_DISABLED);
        EXPECT_EQ(station.rig.State(), both);
        const uint64_t transfers = station.rig.Status(NTV2_CHANNEL3).transfers;
        ASSERT_EQ(playout->Put(picture.Get()), S_OK);
        EXPECT_TRUE(station.rig.WaitForTransfers(NTV2_CHANNEL3, transfers + 1));
        EXPECT_EQ(station.rig.Misuses(), std::vector<std::string>());

        // Once the board allows, it follows, after a break.
        EXPECT_EQ(playout->Close(), S_OK);
        playout.reset();
        const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        EXPECT_EQ(InfoOf(frame).props.video.videoFormat, nextFormat);
        EXPECT_TRUE(IsBreak(frame));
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
