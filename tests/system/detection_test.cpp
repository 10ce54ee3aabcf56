// A board detects an SDI signal by its payload identifier, which names the whole picture on each of four square links,
// and without one takes the kind of picture from its caller.
#include "system/station.h"

#include <ntv2card.h>

namespace kx::test {
namespace {

using namespace ntv2sim;

// A progressive picture in two segments looks like an interlaced one unless its identifier says otherwise.
TEST(Detection, SegmentedPictureWithoutPayloadIdIsProgressiveWhenTheHostAsksSo) {
    const struct {
        const char* name;
        std::optional<eMVideoFormat> asked;
        bool progressive;
    } cases[] = {{"asked", eMVF_HD1080_25p, true}, {"not asked", std::nullopt, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Station station;
        const Generator generator{.format = NTV2_FORMAT_1080psf_2500_2, .payloadId = false};
        station.rig.Generate(Sdi(1), generator);
        Capture capture(station.module, NTV2_CHANNEL1);
        if (row.asked) capture.Ask(capture.Format(*row.asked));
        ASSERT_EQ(capture.Start(), S_OK);
        const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        const VidProps video = InfoOf(frame).props.video;
        EXPECT_EQ(video.eInterlace == eMI_Progressive, row.progressive);
        EXPECT_EQ(video.videoFormat == eMVF_HD1080_50i, !row.progressive);
        if (row.progressive) {
            EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
        }
        EXPECT_EQ(capture.Close(), S_OK);
    }
}

// Square links name their own 1080-line pictures, and links of two-sample interleave the whole picture under the name
// of squares, each in level A, so the board is asked what the links carry. Interleaved links are taken through the
// multiplexers into a pair of frame stores, also where the host asked for no 4K picture.
TEST(Detection, FourLinksOfEitherDivisionAndLevelAreCapturedWhole) {
    const struct {
        const char* name;
        NTV2VideoFormat format;
        bool interleaved;
        bool asked;
    } cases[] = {
        {"squares", NTV2_FORMAT_4x1920x1080p_5000, false, true},
        {"squares of level B", NTV2_FORMAT_4x1920x1080p_5000_B, false, true},
        {"interleaved", NTV2_FORMAT_4x1920x1080p_5000, true, true},
        {"interleaved of level B", NTV2_FORMAT_4x1920x1080p_5000_B, true, true},
        {"interleaved, not asked", NTV2_FORMAT_4x1920x1080p_5000, true, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Station station;
        const Generator generator{.format = row.format};
        row.interleaved ? station.rig.GenerateInterleaved(Sdi(1), generator)
                        : station.rig.GenerateSquares(Sdi(1), generator);
        Capture capture(station.module, NTV2_CHANNEL1);
        if (row.asked) capture.Ask(capture.Format(eMVF_4K_UHD_50p));
        ASSERT_EQ(capture.Start(), S_OK);
        const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_4K_UHD_50p);
        EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
        EXPECT_EQ(capture.Close(), S_OK);
    }
}

// Interleaved links come in on the connectors of the channels beyond the pair of frame stores. A host that asked for
// one channel holds them as well, so that no playout turns them under it, and a link that another channel transmits
// on is no link: such a signal is not taken.
TEST(Detection, InterleavedLinksAreHeldAndTakenOnlyFromConnectorsThatReceive) {
    const Generator generator{.format = NTV2_FORMAT_4x1920x1080p_5000};
    {
        Station station;
        station.rig.GenerateInterleaved(Sdi(1), generator);
        Capture capture(station.module, NTV2_CHANNEL1);
        ASSERT_EQ(capture.Start(), S_OK);
        StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        const Playout playout(station.module, NTV2_CHANNEL3);
        EXPECT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50p).Get()), kChannelBusy);
        const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
        EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
        EXPECT_EQ(playout.Close(), S_OK);
        EXPECT_EQ(capture.Close(), S_OK);
    }
    {
        Station station;
        const Playout playout(station.module, NTV2_CHANNEL3);
        ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50p).Get()), S_OK);
        station.rig.GenerateInterleaved(Sdi(1), generator);
        Capture capture(station.module, NTV2_CHANNEL1);
        ASSERT_EQ(capture.Start(), S_OK);
        // Each pass reads the signal again: after several, no ring has started and no frame came.
        constexpr uint64_t kPasses = 4;
        EXPECT_TRUE(station.rig.WaitForCalls("GetInputVideoFormat", kPasses));
        EXPECT_EQ(station.rig.Status(NTV2_CHANNEL1).starts, 0U);
        EXPECT_FALSE(capture.Take());
        EXPECT_EQ(capture.Close(), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
}

// A connector that a playout left transmitting reports, for some frames after the capture turns it to receive, the
// format that it was sending. No frame, format or break of that time reaches the host, also when the host restarts
// the capture in place meanwhile, which finds the connector turned already.
TEST(Detection, AConnectorTurnedToReceiveIsReadOnceItHasSettled) {
    for (const bool restartMeanwhile : {false, true}) {
        SCOPED_TRACE(restartMeanwhile ? "restarted meanwhile" : "started once");
        Station station;
        {
            const Playout playout(station.module, NTV2_CHANNEL1);
            const Frame played = station.runtime.MakeFrame(eMVF_HD1080_50i);
            ASSERT_EQ(playout.Put(played.Get()), S_OK);
            EXPECT_EQ(playout.Close(), S_OK);
        }
        const std::optional<ntv2sim::Frame> sent = station.rig.Look(Sdi(1));
        ASSERT_TRUE(sent && sent->format == NTV2_FORMAT_1080i_5000);
        const Generator generator{.format = NTV2_FORMAT_720p_5000};
        station.rig.Generate(Sdi(1), generator);

        Capture capture(station.module, NTV2_CHANNEL1);
        ASSERT_EQ(capture.Start(), S_OK);
        if (restartMeanwhile) {
            ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1, 4));
            capture.Ask(capture.Format(eMVF_HD720_50p));
        }
        // Settling takes a board some frames: more than one step's patience for a frame.
        Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture, 40);
        // The first frame of a start is a break in any case; those after it follow on.
        constexpr int kFrames = 6;
        uint32_t pattern = PatternOf(frame);
        for (int count = 0; count < kFrames; ++count) {
            if (count > 0) {
                frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture);
                EXPECT_FALSE(IsBreak(frame)) << "frame " << count;
                EXPECT_EQ(PatternOf(frame), ++pattern) << "frame " << count;
            }
            EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_HD720_50p) << "frame " << count;
            EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
        }
        EXPECT_EQ(capture.Close(), S_OK);
    }
}

// Another program may turn a connector to receive without telling anyone. A capture that starts right after that
// finds the connector receiving, and takes nothing that it reports before it has settled.
TEST(Detection, AConnectorThatAnotherProgramTurnedToReceiveIsReadOnceItHasSettled) {
    Station station;
    {
        const Playout playout(station.module, NTV2_CHANNEL1);
        ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
    ASSERT_TRUE(station.rig.Look(Sdi(1)));
    CNTV2Card otherProgram(0);
    ASSERT_TRUE(otherProgram.SetSDITransmitEnable(NTV2_CHANNEL1, false));
    const Generator generator{.format = NTV2_FORMAT_720p_5000};
    station.rig.Generate(Sdi(1), generator);

    Capture capture(station.module, NTV2_CHANNEL1);
    ASSERT_EQ(capture.Start(), S_OK);
    const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL1, capture, 60);
    EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_HD720_50p);
    EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
    EXPECT_EQ(capture.Close(), S_OK);
}

// A keying playout turns its background's connector to receive as well. A capture that then finds the connector
// receiving takes nothing that it reports before it has settled.
TEST(Detection, AConnectorThatAKeyerTurnedToReceiveIsReadOnceItHasSettled) {
    Station station;
    {
        const Playout playout(station.module, NTV2_CHANNEL2);
        ASSERT_EQ(playout.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
        EXPECT_EQ(playout.Close(), S_OK);
    }
    {
        const Playout keyer(station.module, NTV2_CHANNEL1);
        keyer.Set(L"keying", L"internal-in1");
        ASSERT_EQ(keyer.Put(station.runtime.MakeFrame(eMVF_HD1080_50i).Get()), S_OK);
        EXPECT_EQ(keyer.Close(), S_OK);
    }
    ASSERT_FALSE(station.rig.State().sdi[NTV2_CHANNEL2].transmit);
    const Generator generator{.format = NTV2_FORMAT_720p_5000};
    station.rig.Generate(Sdi(2), generator);

    Capture capture(station.module, NTV2_CHANNEL2);
    ASSERT_EQ(capture.Start(), S_OK);
    const Frame frame = StepToAFrame(station.rig, NTV2_CHANNEL2, capture, 40);
    EXPECT_EQ(InfoOf(frame).props.video.videoFormat, eMVF_HD720_50p);
    EXPECT_TRUE(std::ranges::equal(PixelsOf(frame), generator.FrameAt(PatternOf(frame)).picture.Bytes()));
    EXPECT_EQ(capture.Close(), S_OK);
}

}  // namespace
}  // namespace kx::test
