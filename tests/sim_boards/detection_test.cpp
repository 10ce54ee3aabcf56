// What an input reports of its signal, as the SDK's SDI detection reads it: the payload identifier where the signal
// has one, else the link's own raster with the kind of picture that the caller names.
#include "sim_boards/workbench.h"

namespace ntv2sim::test {
namespace {

struct Detected {
    const char* name;
    Generator sent;
    bool squares;
    bool callerSaysProgressive;
    NTV2VideoFormat reported;  // on the second link of squares
};

const Detected kDetected[] = {
    {"PsfByItsPayloadId", {.format = NTV2_FORMAT_1080psf_2500_2}, false, false, NTV2_FORMAT_1080psf_2500_2},
    {"PsfWithoutIsInterlaced",
     {.format = NTV2_FORMAT_1080psf_2500_2, .payloadId = false},
     false,
     false,
     NTV2_FORMAT_1080i_5000},
    {"PsfWithoutAsTheCallerSays",
     {.format = NTV2_FORMAT_1080psf_2500_2, .payloadId = false},
     false,
     true,
     NTV2_FORMAT_1080psf_2500_2},
    {"InterlacedWithoutAsTheCallerSays",
     {.format = NTV2_FORMAT_1080i_5994, .payloadId = false},
     false,
     true,
     NTV2_FORMAT_1080psf_2997_2},
    {"InterlacedByItsPayloadId", {.format = NTV2_FORMAT_1080i_5994}, false, true, NTV2_FORMAT_1080i_5994},
    {"SquaresNameTheWhole", {.format = NTV2_FORMAT_4x1920x1080p_2500}, true, false, NTV2_FORMAT_4x1920x1080p_2500},
    {"SquaresWithoutNameTheirQuarter",
     {.format = NTV2_FORMAT_4x1920x1080p_2500, .payloadId = false},
     true,
     false,
     NTV2_FORMAT_1080p_2500},
    {"LevelBSquaresAreNamedInLevelA",
     {.format = NTV2_FORMAT_4x1920x1080p_5000_B},
     true,
     false,
     NTV2_FORMAT_4x1920x1080p_5000},
};

class Detection : public testing::TestWithParam<Detected> {};

TEST_P(Detection, FollowsThePayloadIdElseTheCaller) {
    const Detected& row = GetParam();
    Workbench bench;
    row.squares ? bench.rig.GenerateSquares(Sdi(1), row.sent) : bench.rig.Generate(Sdi(2), row.sent);
    EXPECT_EQ(bench.card.GetInputVideoFormat(NTV2_INPUTSOURCE_SDI2, row.callerSaysProgressive), row.reported);
    bool levelB = false;
    EXPECT_TRUE(bench.card.GetSDIInput3GbPresent(levelB, NTV2_CHANNEL2));
    EXPECT_EQ(levelB, IsVideoFormatB(row.sent.format));
}

INSTANTIATE_TEST_SUITE_P(All, Detection, testing::ValuesIn(kDetected),
                         [](const auto& _info) { return _info.param.name; });

}  // namespace
}  // namespace ntv2sim::test
