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

}  // namespace
}  // namespace kx::test
