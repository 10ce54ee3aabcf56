#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

constexpr ULWord kOwnApplication = NTV2_FOURCC('\'', 'Q', 'N', '\'');

// A board with an input of each kind, each with a format of its own, so that a frame tells where it came from.
struct LineIn : testing::Test, Station {
    LineIn() : Station(Clock::Stepped, DEVICE_ID_IO4KPLUS) {
        rig.Generate(Sdi(1), {NTV2_FORMAT_1080i_5000});
        rig.Generate(Hdmi(1), {NTV2_FORMAT_720p_5000});
    }

    // The format of the first frame from HDMI, else of the last one taken. Frames from SDI may still be queued.
    eMVideoFormat FormatReachingHdmi() {
        constexpr int kMostFrames = 10;
        eMVideoFormat format = eMVF_Disabled;
        for (int count = 0; count < kMostFrames && format != eMVF_HD720_50p; ++count) {
            const Frame frame = StepToAFrame(rig, NTV2_CHANNEL1, capture);
            format = static_cast<eMVideoFormat>(InfoOf(frame).props.video.videoFormat);
        }
        return format;
    }

    bool OwnsTheStream() {
        const BoardState state = rig.State();
        return state.streamApplication == kOwnApplication &&
               state.streamProcess == static_cast<int32_t>(GetCurrentProcessId());
    }

    Capture capture{module, NTV2_CHANNEL1};
};

TEST_F(LineIn, StaysChosenWhenAFormatReopensTheChannel) {
    capture.Set(L"line-in", L"hdmi");
    capture.Ask(capture.Format(eMVF_HD720_50p));
    EXPECT_EQ(capture.Get(L"line-in"), L"hdmi");
    EXPECT_EQ(FormatReachingHdmi(), eMVF_HD720_50p);
}

TEST_F(LineIn, RestartsInPlaceAndKeepsTheBoardStreamUntilTheStop) {
    ASSERT_EQ(capture.Start(), S_OK);
    StepToAFrame(rig, NTV2_CHANNEL1, capture);
    ASSERT_TRUE(OwnsTheStream());

    capture.Set(L"line-in", L"hdmi");
    EXPECT_EQ(FormatReachingHdmi(), eMVF_HD720_50p);
    EXPECT_TRUE(OwnsTheStream());
    EXPECT_EQ(capture.Close(), S_OK);
    EXPECT_EQ(rig.State().streamApplication, 0U);
}

// A format that the host sets restarts the running capture too. The device keeps the stream, and the first frame of the
// new set-up marks the break, so that a reader does not take its time for one that follows on.
TEST_F(LineIn, AFormatOfTheHostRestartsInPlace) {
    ASSERT_EQ(capture.Start(), S_OK);
    StepToAFrame(rig, NTV2_CHANNEL1, capture);
    VidProps argb = capture.Format(eMVF_HD1080_50i);
    argb.fourCC = kFourCC_ARGB32;
    const uint64_t releases = rig.CallCount("ReleaseStreamForApplication");
    capture.Ask(argb);
    EXPECT_EQ(rig.CallCount("ReleaseStreamForApplication"), releases) << "another application could take it meanwhile";
    EXPECT_TRUE(OwnsTheStream());
    Frame frame = StepToAFrame(rig, NTV2_CHANNEL1, capture);
    for (int count = 0; count < 10 && InfoOf(frame).props.video.fourCC != kFourCC_ARGB32; ++count) {
        frame = StepToAFrame(rig, NTV2_CHANNEL1, capture);
    }
    ASSERT_EQ(InfoOf(frame).props.video.fourCC, kFourCC_ARGB32);
    EXPECT_EQ(InfoOf(frame).time.flags & (kFrameBreakMask | kFrameSkipped), kFrameBreak);

    // The same for the sound alone.
    const AudProps eight{.channels = 8, .sampleRate = 48000, .bitsPerSample = 32};
    ASSERT_EQ(capture.As<IKXFormat>()->FormatAudioSet(eMFT_Input, &eight), S_OK);
    for (int count = 0; count < 10 && InfoOf(frame).props.audio.channels != 8; ++count) {
        frame = StepToAFrame(rig, NTV2_CHANNEL1, capture);
    }
    EXPECT_EQ(InfoOf(frame).props.audio.channels, 8);
    EXPECT_EQ(rig.CallCount("ReleaseStreamForApplication"), releases);
}

}  // namespace
}  // namespace kx::test
