// What an input reports of its signal, as the SDK's SDI detection reads it: the payload identifier where the signal
// has one, else the link's own raster with the kind of picture that the caller names. As the SDK makes identifiers, a
// square link names its own 1080-line picture, and only a link of two-sample interleave the whole 4K picture.
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

enum class Links { One, Squares, Interleaved };

struct Detected {
    const char* name;
    Generator sent;
    Links links;
    bool callerSaysProgressive;
    NTV2VideoFormat reported;  // on the second of four links
};

const Detected kDetected[] = {
    {"PsfByItsPayloadId", {.format = NTV2_FORMAT_1080psf_2500_2}, Links::One, false, NTV2_FORMAT_1080psf_2500_2},
    {"PsfWithoutIsInterlaced",
     {.format = NTV2_FORMAT_1080psf_2500_2, .payloadId = false},
     Links::One,
     false,
     NTV2_FORMAT_1080i_5000},
    {"PsfWithoutAsTheCallerSays",
     {.format = NTV2_FORMAT_1080psf_2500_2, .payloadId = false},
     Links::One,
     true,
     NTV2_FORMAT_1080psf_2500_2},
    {"InterlacedWithoutAsTheCallerSays",
     {.format = NTV2_FORMAT_1080i_5994, .payloadId = false},
     Links::One,
     true,
     NTV2_FORMAT_1080psf_2997_2},
    {"InterlacedByItsPayloadId", {.format = NTV2_FORMAT_1080i_5994}, Links::One, true, NTV2_FORMAT_1080i_5994},
    {"SquaresNameTheirQuarter",
     {.format = NTV2_FORMAT_4x1920x1080p_2500},
     Links::Squares,
     false,
     NTV2_FORMAT_1080p_2500},
    {"SquaresWithoutNameTheirQuarter",
     {.format = NTV2_FORMAT_4x1920x1080p_2500, .payloadId = false},
     Links::Squares,
     false,
     NTV2_FORMAT_1080p_2500},
    {"LevelBSquaresAreNamedInLevelA",
     {.format = NTV2_FORMAT_4x1920x1080p_5000_B},
     Links::Squares,
     false,
     NTV2_FORMAT_1080p_5000_A},
    {"InterleavedLinksNameTheWholeAsSquares",
     {.format = NTV2_FORMAT_4x1920x1080p_2500},
     Links::Interleaved,
     false,
     NTV2_FORMAT_4x1920x1080p_2500},
    {"InterleavedLinksWithoutNameTheirRaster",
     {.format = NTV2_FORMAT_4x1920x1080p_2500, .payloadId = false},
     Links::Interleaved,
     false,
     NTV2_FORMAT_1080p_2500},
    {"LevelBInterleavedLinksAreNamedInLevelA",
     {.format = NTV2_FORMAT_4x1920x1080p_5000_B},
     Links::Interleaved,
     false,
     NTV2_FORMAT_4x1920x1080p_5000},
};

class Detection : public testing::TestWithParam<Detected> {};

TEST_P(Detection, FollowsThePayloadIdElseTheCaller) {
    const Detected& row = GetParam();
    Workbench bench;
    switch (row.links) {
    case Links::One: bench.rig.Generate(Sdi(2), row.sent); break;
    case Links::Squares: bench.rig.GenerateSquares(Sdi(1), row.sent); break;
    case Links::Interleaved: bench.rig.GenerateInterleaved(Sdi(1), row.sent); break;
    }
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2, row.callerSaysProgressive), row.reported);
    bool levelB = false;
    EXPECT_TRUE(bench.card.GetSDIInput3GbPresent(levelB, NTV2_CHANNEL2));
    EXPECT_EQ(levelB, IsVideoFormatB(row.sent.format));
}

INSTANTIATE_TEST_SUITE_P(All, Detection, testing::ValuesIn(kDetected),
                         [](const auto& _info) { return _info.param.name; });

}  // namespace
}  // namespace ntv2sim::test

namespace ntv2sim::test {
namespace {

// AJA's SDK notes that a bidirectional SDI connector turned from output to input may take about 10 frames before the
// board reports the format that arrives. Until then the receiver reports what the connector sent, or nothing.
struct Turned {
    const char* name;
    bool sending;
    NTV2VideoFormat whileSettling;
};

const Turned kTurned[] = {
    {"ReportsWhatItSent", true, kSd},
    {"ReportsNothingWhenItSentNothing", false, NTV2_FORMAT_UNKNOWN},
};

class TurnedConnector : public testing::TestWithParam<Turned> {};

TEST_P(TurnedConnector, SettlesForTenFramesOfItsChannel) {
    const Turned& row = GetParam();
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL2, 1, kSd);
    if (row.sending) bench.Connect({{NTV2_XptSDIOut2Input, NTV2_XptFrameBuffer2YUV}});
    bench.rig.Generate(Sdi(2), {.format = kHd});
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, true));
    bench.rig.Step();

    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, false));
    // Turning it again to where it already is starts no new settling.
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, false));
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), row.whileSettling) << "frame " << frame;
        bench.rig.Step();
    }
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kHd);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI3), NTV2_FORMAT_UNKNOWN);
}

TEST(TurnedConnector, TurnedBackAndAgainSettlesAnew) {
    Workbench bench;
    bench.SetUpStores(NTV2_CHANNEL2, 1, kSd);
    bench.Connect({{NTV2_XptSDIOut2Input, NTV2_XptFrameBuffer2YUV}});
    bench.rig.Generate(Sdi(2), {.format = kHd});
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, true));
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, false));
    bench.rig.Step(5);
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, true));
    ASSERT_TRUE(bench.card.SetSDITransmitEnable(NTV2_CHANNEL2, false));
    bench.rig.Step(9);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kSd);
    bench.rig.Step();
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2), kHd);
}

INSTANTIATE_TEST_SUITE_P(All, TurnedConnector, testing::ValuesIn(kTurned),
                         [](const auto& _info) { return _info.param.name; });

}  // namespace
}  // namespace ntv2sim::test
