/*
 * Checks the conversions between the program's own formats, rates, pixel codes and texts and those
 * of the NTV2 library. Most tests walk a whole range of numbers and compare each result with what
 * the library itself says of that format, so a wrong table entry shows up without a second table
 * here. Two of these walks also count their hits, because a conversion that gave up would
 * otherwise just be skipped. The raw numbers in the tables are values of NTV2VideoFormat.
 */
#include "aja/format_maps.h"

#include <gtest/gtest.h>

#include "media/video_props.h"
#include "support/open_log.h"

#include <ntv2formatdescriptor.h>
#include <ntv2utils.h>

namespace kx {
namespace {

// The device decides which kind of 4K format comes out: two-sample interleave (TSI) on the first
// board, none of that kind on the second.
constexpr NTV2DeviceID kWith12GRouting = DEVICE_ID_KONA5_8KMK;
constexpr NTV2DeviceID kWithout12GRouting = DEVICE_ID_CORVID88;

// Lets the tables and loops use plain numbers, including ones that convert to nothing.
NTV2VideoFormat Board(int _number) {
    return static_cast<NTV2VideoFormat>(_number);
}

TEST(FormatMaps, BoardFormatHasTheSizeAndRateOfItsOwnFormatAndMapsBack) {
    // Own formats that do not survive the round trip. The board's SD formats carry no aspect
    // ratio, so 16:9 comes back as the plain format, and UHD 50i goes out at 25 frames and comes
    // back as 25p.
    const std::map<eMVideoFormat, eMVideoFormat> comesBackAs = {
        {eMVF_NTSC_16x9, eMVF_NTSC},        {eMVF_PAL_16x9, eMVF_PAL},
        {eMVF_4K_UHD_50i, eMVF_4K_UHD_25p}, {eMVF_4K_UHD_5994i, eMVF_4K_UHD_2997p},
        {eMVF_4K_UHD_60i, eMVF_4K_UHD_30p},
    };
    for (const NTV2DeviceID device : {kWith12GRouting, kWithout12GRouting}) {
        int mapped = 0;
        for (int number = eMVF_Custom; number <= eMVF_Disabled; ++number) {
            SCOPED_TRACE(number);
            const auto own = static_cast<eMVideoFormat>(number);
            const NTV2VideoFormat format = VideoFormat2NTV2(own, device);
            // Skipped without a failure here; the count after the loop is what notices a format
            // that lost its mapping.
            if (format == NTV2_FORMAT_UNKNOWN) continue;
            ++mapped;

            const VidProps props = VidProps_Normalized({.videoFormat = own});
            const NTV2FormatDescriptor raster(format, NTV2_FBF_8BIT_YCBCR);
            EXPECT_EQ(static_cast<int>(raster.GetRasterWidth()), props.width);
            // The own height may carry a sign, while the descriptor only counts lines.
            EXPECT_EQ(static_cast<int>(raster.GetVisibleRasterHeight()), std::abs(props.height));
            // Wide enough for rounded rates such as 59.94 against 60000/1001, yet narrow enough to
            // tell 23.976 from 24, which are 0.024 apart.
            EXPECT_NEAR(GetFramesPerSecond(NTV2Format2FrameRate(format, RateFolding::Exact)), props.rate, 0.005);
            EXPECT_EQ(NTV2Format2VideoFormat(format), comesBackAs.contains(own) ? comesBackAs.at(own) : own);
            if (NTV2_IS_4K_VIDEO_FORMAT(format)) {
                EXPECT_EQ(NTV2_IS_TSI_FORMAT(format), device == kWith12GRouting);
            }
        }
        // All but the twenty rates above 60, 4K DCI and 8K UHD at 47.95 and 48, "custom" and "disabled".
        EXPECT_EQ(mapped, 69);
        // A known format with a stray bit set must not pass for the format without it.
        EXPECT_EQ(VideoFormat2NTV2(eMVF_PAL | 0x200U, device), NTV2_FORMAT_UNKNOWN);
    }
}

TEST(FormatMaps, SegmentedAndLevelBFormatsAreCapturedButNeverPlayed) {
    // Each row holds the board's number, the own format it is captured as, and the number that
    // format is played as. 18 is captured as 1080p50, which plays as 23; the last row is an
    // ordinary format that keeps its number.
    const std::tuple<int, eMVideoFormat, int> cases[] = {
        {6, eMVF_HD1080_2398p, 11},  {7, eMVF_HD1080_24p, 12},  {18, eMVF_HD1080_50p, 23},
        {19, eMVF_HD1080_5994p, 24}, {20, eMVF_HD1080_60p, 25}, {1, eMVF_HD1080_50i, 1},
    };
    for (const auto& [captured, own, played] : cases) {
        EXPECT_EQ(NTV2Format2VideoFormat(Board(captured)), own);
        EXPECT_EQ(VideoFormat2NTV2(own, kWithout12GRouting), played);
    }
    for (const int number : {0, 28, 31, 80, 106, 119, 213, 260, 300, 358, 410}) {
        EXPECT_EQ(NTV2Format2VideoFormat(Board(number)), eMVF_Custom) << number;
    }
}

TEST(FormatMaps, RatesFoldOntoTheirFamily) {
    // Each row holds a format number, its exact rate and its folded rate. Folding halves until the
    // base rate is reached, so 120 becomes 60 and then 30. An unknown rate stays unknown.
    const std::tuple<int, NTV2FrameRate, NTV2FrameRate> cases[] = {
        {23, NTV2_FRAMERATE_5000, NTV2_FRAMERATE_2500},       {24, NTV2_FRAMERATE_5994, NTV2_FRAMERATE_2997},
        {5, NTV2_FRAMERATE_6000, NTV2_FRAMERATE_3000},        {19, NTV2_FRAMERATE_2997, NTV2_FRAMERATE_2997},
        {116, NTV2_FRAMERATE_4800, NTV2_FRAMERATE_2400},      {109, NTV2_FRAMERATE_12000, NTV2_FRAMERATE_3000},
        {31, NTV2_FRAMERATE_UNKNOWN, NTV2_FRAMERATE_UNKNOWN},
    };
    for (const auto& [number, exact, folded] : cases) {
        EXPECT_EQ(NTV2Format2FrameRate(Board(number), RateFolding::Exact), exact) << number;
        EXPECT_EQ(NTV2Format2FrameRate(Board(number), RateFolding::Folded), folded) << number;
    }
}

// The rate lock of multi-format mode lets a mix run exactly when the board can run it.
TEST(FormatMaps, FoldedRatesAgreeExactlyWhereTheBoardRunsThemSideBySide) {
    // The comparison is symmetric, so the second number starts at the first. Pairs with an unknown
    // rate are left out, since two unknowns would count as equal.
    for (int first = 0; first < 512; ++first) {
        for (int second = first; second < 512; ++second) {
            const NTV2FrameRate one = NTV2Format2FrameRate(Board(first), RateFolding::Folded);
            const NTV2FrameRate other = NTV2Format2FrameRate(Board(second), RateFolding::Folded);
            if (one == NTV2_FRAMERATE_UNKNOWN || other == NTV2_FRAMERATE_UNKNOWN) continue;
            EXPECT_EQ(one == other, IsMultiFormatCompatible(Board(first), Board(second))) << first << " " << second;
        }
    }
}

TEST(FormatMaps, SquareIsFourOfTheSamePicture) {
    int enlarged = 0;
    for (int number = 0; number < NTV2_MAX_NUM_VIDEO_FORMATS; ++number) {
        NTV2VideoFormat format = Board(number);
        // The format is passed by reference and replaced on success; on refusal it must be left as
        // it was.
        if (!NTV2Format2Square(format)) {
            EXPECT_EQ(format, number);
            continue;
        }
        ++enlarged;
        // The three level B formats of 1920 pixels give level A quadrants.
        const int link = number >= 18 && number <= 20 ? number + 5 : number;
        // For number 18 the expected value is the quad of 23, for others the quad of the number
        // itself.
        EXPECT_EQ(format, GetQuadSizedVideoFormat(Board(link))) << number;
    }
    EXPECT_EQ(enlarged, 47);
}

TEST(FormatMaps, TimecodeCountsAtTheFrameRateAndDropsFramesAtNtscRates) {
    for (int number = NTV2_FRAMERATE_6000; number <= NTV2_FRAMERATE_4795; ++number) {
        const auto rate = static_cast<NTV2FrameRate>(number);
        // The 0.1 lifts fractional rates over the next whole number before the cast cuts: 59.94
        // gives 60 and 23.976 gives 24, while 25 stays 25.
        const auto framesPerSecond = static_cast<ULWord>(GetFramesPerSecond(rate) + 0.1);
        const bool drops = rate == NTV2_FRAMERATE_2997 || rate == NTV2_FRAMERATE_5994;
        // One second's worth of frames reads as one second and no frames only if the format counts
        // at the right rate. The semicolon marks drop-frame, which 23.976 does not use.
        EXPECT_STREQ(CRP188(framesPerSecond, 0, 0, 0, NTV2FrameRate2TimecodeFormat(rate)).GetRP188CString(),
                     drops ? "00:00:01;00" : "00:00:01:00");
    }
    EXPECT_EQ(NTV2FrameRate2TimecodeFormat(NTV2_FRAMERATE_12000), kTCFormatUnknown);
}

TEST(FormatMaps, PixelFormatsHaveFourCCs) {
    const test::OpenLog log;
    for (const uint32_t fourCC :
         {kFourCC_v210, kFourCC_HDYC, kFourCC_YUY2, kFourCC_ARGB32, kFourCC_I420, kFourCC_I422}) {
        EXPECT_EQ(Pixel2FCC(FourCC2NTV2PixelFormat(fourCC), false), fourCC);
    }
    EXPECT_EQ(Pixel2FCC(FourCC2NTV2PixelFormat(kFourCC_UYVY), true), kFourCC_UYVY);
    EXPECT_EQ(FourCC2NTV2PixelFormat(kFourCC_RGB32), NTV2_FBF_ARGB);
    EXPECT_EQ(FourCC2NTV2PixelFormat(kFourCC_NV12), NTV2_FBF_INVALID);

    EXPECT_EQ(Pixel2FCC(NTV2_FBF_INVALID, false), 0U);
    // The log has been open since the start of the test, so a count of one also shows that the
    // supported formats above did not log this line.
    EXPECT_EQ(log.Count("!\"Pixel2FCC - UNSUPPORTED FORMAT\""), 1U) << log.Text();
}

TEST(FormatMaps, ReferenceAndItsFormatHaveTexts) {
    EXPECT_EQ(NTV2RefSource2Str(NTV2_REFERENCE_FREERUN), L"NTV2_REFERENCE_FREERUN");
    EXPECT_EQ(NTV2RefSource2Str(NTV2_REFERENCE_HDMI_INPUT4), L"NTV2_REFERENCE_HDMI_INPUT4");
    EXPECT_EQ(NTV2RefSource2Str(NTV2_REFERENCE_INVALID), L"NTV2_REFERENCE_INVALID");

    // 18 and 23 share one text, so the text cannot tell these two apart.
    const std::pair<int, std::wstring_view> cases[] = {
        {0, L"none"}, {2, L"1080i_5994"}, {18, L"1080p_50"}, {23, L"1080p_50"}, {33, L"625_50"}, {80, L"none"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(NTV2Format2Str(Board(number)), text);
}

}  // namespace
}  // namespace kx
