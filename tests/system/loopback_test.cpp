#include <algorithm>

#include "support/loop.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

const ChannelId kOut{NTV2_CHANNEL1, 0};
const ChannelId kIn{NTV2_CHANNEL1, 1};

// Two boards of one model, with each output of the first cabled to that input of the second.
struct TwoBoards : Station {
    explicit TwoBoards(NTV2DeviceID _model) : Station(Clock::Stepped, _model, 2) {
        const auto model = ModelOf(_model);
        for (int link = 1; link <= std::min(model->sdiInputs, model->sdiOutputs); ++link) {
            rig.Cable(Sdi(link, 0), Sdi(link, 1));
        }
    }
};

struct Family {
    const char* name;
    NTV2DeviceID model;
    eMVideoFormat first;
    eMVideoFormat last;
    int formats;  // of those, the ones that the model has
};

constexpr Family kFamilies[] = {
    {"SdAnd720", DEVICE_ID_CORVID88, eMVF_NTSC, eMVF_HD720_60p, 7},
    {"Hd1080", DEVICE_ID_CORVID88, eMVF_HD1080_2398p, eMVF_HD1080_120p, 11},
    {"Cinema2K", DEVICE_ID_CORVID88, eMVF_2K_DCI_2398p, eMVF_2K_25p, 10},
    {"FourLinks4KTo48", DEVICE_ID_CORVID88, eMVF_4K_UHD_50i, eMVF_4K_DCI_48p, 13},
    {"FourLinks4KFrom50", DEVICE_ID_CORVID88, eMVF_4K_UHD_50p, eMVF_4K_DCI_120p, 6},
    {"Io4KPlus4K", DEVICE_ID_IO4KPLUS, eMVF_4K_UHD_50p, eMVF_4K_UHD_60p, 3},
    {"OneLink4K", DEVICE_ID_KONA5_8KMK, eMVF_4K_UHD_50i, eMVF_4K_DCI_120p, 19},
    {"Uhd8K", DEVICE_ID_KONA5_8KMK, eMVF_8K_UHD_2398p, eMVF_8K_UHD_60p, 8},
    {"Cinema8K", DEVICE_ID_KONA5_8KMK, eMVF_8K_DCI_2398p, eMVF_8K_DCI_60p, 10},
};

class Loopback : public testing::TestWithParam<Family> {};

// One pair of objects goes through all of a family's formats, as a host's would.
TEST_P(Loopback, BringsPictureSoundTimecodeCaptionsAndCuesWhole) {
    TwoBoards station(GetParam().model);
    const Playout playout(station.module, kOut);
    const Capture capture(station.module, kIn);

    int formats = 0;
    for (const VidProps& format : capture.Formats()) {
        if (format.videoFormat < GetParam().first || format.videoFormat > GetParam().last) continue;
        ++formats;
        Loop loop(station.rig, station.runtime, playout, kOut, capture, kIn, format);
        loop.Run();
        EXPECT_EQ(loop.Findings(), "") << "format " << format.videoFormat;
        capture.Close();
        playout.Close();
    }
    EXPECT_EQ(formats, GetParam().formats);
}

INSTANTIATE_TEST_SUITE_P(, Loopback, testing::ValuesIn(kFamilies), [](const auto& _info) { return _info.param.name; });

// The board interrupts at each field of these, and its engines act once a frame; so must the two threads.
TEST(FieldByFieldLoopback, PlaysAndCapturesEachFrameOnce) {
    for (const eMVideoFormat format : {eMVF_HD1080_50i, eMVF_NTSC, eMVF_HD1080_5994i}) {
        SCOPED_TRACE(format);
        TwoBoards station(DEVICE_ID_CORVID88);
        const Playout playout(station.module, kOut);
        const Capture capture(station.module, kIn);
        Loop loop(station.rig, station.runtime, playout, kOut, capture, kIn, capture.Format(format));
        loop.RunFieldByField();
        EXPECT_EQ(loop.Findings(), "");
        EXPECT_EQ(station.rig.Status(kOut).dropped, 0U);
        EXPECT_EQ(station.rig.Status(kIn).dropped, 0U);
    }
}

// Opaque, and the same for both pixels of a pair, which share their colour on the cable.
void PaintColours(std::span<uint8_t> _pixels) {
    constexpr size_t kPairBytes = 8;
    constexpr size_t kAlpha = 3;
    for (size_t index = 0; index < _pixels.size(); ++index) {
        const size_t component = index % 4;
        _pixels[index] =
            component == kAlpha ? 255 : static_cast<uint8_t>(index / kPairBytes * (3 + 4 * component) % 251);
    }
}

TEST(ArgbLoopback, BringsThePictureWithinTheConvertersRounding) {
    constexpr int kRounding = 3;
    TwoBoards station(DEVICE_ID_CORVID88);
    for (const eMVideoFormat format : {eMVF_NTSC, eMVF_PAL, eMVF_HD720_50p, eMVF_HD1080_5994i, eMVF_HD1080_60p}) {
        const Playout playout(station.module, kOut);
        Capture capture(station.module, kIn);
        const Frame sent = station.runtime.MakeFrame(format, kFourCC_ARGB32);
        PaintColours(PixelsOf(sent));
        const uint64_t transfers = station.rig.Status(kOut).transfers;
        ASSERT_EQ(playout.Put(sent.Get()), S_OK);
        ASSERT_TRUE(station.rig.WaitForTransfers(kOut, transfers + 1));
        // A still goes on air once the output has waited for a second frame.
        ASSERT_TRUE(station.rig.StepWhenWaiting(kOut, Loop::kStepsOnTheWay));

        capture.Ask(InfoOf(sent).props.video);
        ASSERT_EQ(capture.Start(), S_OK);
        ASSERT_TRUE(station.rig.StepWhenWaiting(kIn, Loop::kStepsOnTheWay));
        const Frame received = capture.Next();
        EXPECT_EQ(InfoOf(received).props.video.nRowBytes, InfoOf(sent).props.video.nRowBytes);
        const auto isClose = [](int _left, int _right) { return std::abs(_left - _right) <= kRounding; };
        EXPECT_TRUE(std::ranges::equal(PixelsOf(received), PixelsOf(sent), isClose)) << "format " << format;
    }
}

}  // namespace
}  // namespace kx::test
