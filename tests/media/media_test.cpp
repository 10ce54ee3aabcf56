/*
 * Checks the media helpers on plain values: row and buffer sizes, video formats and their property
 * records, audio limits, timecode arithmetic and the texts made from them. Most tests walk a table
 * of inputs and expected results. Video records are often compared through their debug text, which
 * shows size, row bytes, pixel format, rate, field order and aspect in one string. The last test
 * feeds extreme values through the same functions in a chain.
 */
#include <gtest/gtest.h>

#include <random>

#include "media/aud_props.h"
#include "media/media_text.h"
#include "media/timecode.h"
#include "media/video_props.h"

namespace kx {
namespace {

TEST(Layout, RowsAndBuffersHaveTheirSizes) {
    struct Case {
        uint32_t fourCC;
        int width, height, rowBytes, bufferBytes;
    };
    // A v210 row grows in steps of 128 bytes for 48 pixels, so 1280 pixels need 27 steps, or 3456
    // bytes. RGB rows are padded to four bytes: three RGB24 pixels take 9 bytes and become 12. The
    // sign of the height does not matter to the size. Results that do not fit an int are 0: 1 <<
    // 29 pixels of four bytes fail for the row already, 1 << 16 squared only for the buffer.
    const Case cases[] = {
        {kFourCC_v210, 1280, 720, 3456, 3456 * 720},
        {kFourCC_UYVY, 1920, 1080, 3840, 3840 * 1080},
        {kFourCC_RGB24, 3, -2, 12, 24},
        {kFourCC_RGB8, 5, 2, 8, 16},
        {kFourCC_I420, 64, 32, 64, 64 * 32 * 3 / 2},
        {kFourCC_NV12, 64, 32, 64, 64 * 32 * 3 / 2},
        {kFourCC_Y422, 64, 32, 64, 64 * 32 * 2},
        {kFourCC_Y444, 64, 32, 64, 64 * 32 * 3},
        {kFourCC_RGB565, 64, 32, 0, 0},
        {kFourCC_ARGB32, 1 << 29, 2, 0, 0},
        {kFourCC_ARGB32, 1 << 16, 1 << 16, 1 << 18, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(FourCCToText(test.fourCC));
        EXPECT_EQ(Img_RowSize(test.fourCC, test.width), test.rowBytes);
        EXPECT_EQ(VidProps_BufferSize({.fourCC = test.fourCC, .width = test.width, .height = test.height}),
                  test.bufferBytes);
    }
}

TEST(VideoFormat, EveryRowIsFoundAgainFromItsProperties) {
    // Format values serve as positions in the table here, so its rows must stay in the order of
    // the enumeration.
    for (const VideoFormatRow& row : VideoFormat_Table().subspan(eMVF_NTSC, eMVF_Disabled - eMVF_NTSC)) {
        EXPECT_EQ(VideoFormat_FromProps(VidProps_FromFormat(row.format), true), row.format) << row.enumName;
    }
}

TEST(VideoFormat, OpenFieldOrderAndBlankingLinesAreResolved) {
    struct Case {
        int width, height;
        double rate;
        bool strict;
        eMVideoFormat format;
    };
    // With no field order given, the rate decides: 1080 lines at 29.97 are interlaced, 2160 at 25
    // progressive. Without strict, a height that includes blanking lines is accepted up to a
    // limit, so 615 lines are PAL and 616 are not.
    const Case cases[] = {
        {1920, 1080, 29.97, true, eMVF_HD1080_5994i}, {3840, 2160, 25, true, eMVF_4K_UHD_25p},
        {1920, 1100, 50, true, eMVF_Custom},          {1920, -1125, 50, false, eMVF_HD1080_50p},
        {720, 480, 29.97, true, eMVF_NTSC_16x9},      {720, 615, 25, false, eMVF_PAL},
        {720, 616, 25, false, eMVF_Custom},           {0, 0, 0, true, eMVF_Custom},
    };
    for (const Case& test : cases) {
        const VidProps props{.width = test.width, .height = test.height, .rate = test.rate};
        EXPECT_EQ(VideoFormat_FromProps(props, test.strict), test.format) << test.width << "x" << test.height;
    }
}

TEST(VideoProps, NormalisingCompletesTheRecord) {
    // A named format overrides the size, so a height of 1 becomes 486. Double width turns 720 into
    // 1440 pixels and 5760 bytes, and the given -4 passes on just its sign. UYVY shares colour
    // between two pixels, so 641 is cut to 640. A row size of 4096 is roomy enough for r210 and is
    // kept, and half an aspect ratio is dropped.
    const std::pair<VidProps, const wchar_t*> cases[] = {
        {{.videoFormat = eMVF_HD1080_50p}, L"1920(3840)x1080(HDYC)@50.000p (16:9)"},
        {{.videoFormat = eMVF_NTSC, .gpuFormat = 87}, L"720(1440)x486(UYVY)@29.970iB (4:3)"},
        {{.videoFormat = eMVF_NTSC, .fourCC = kFourCC_RGB32, .height = 1}, L"720(2880)x486(RGB32)@29.970iB (4:3)"},
        {{.videoFormat = eMVF_PAL | kFormatScaled | kFormatDoubleWidth, .fourCC = kFourCC_ARGB32, .nRowBytes = -4},
         L"1440(-5760)x-576(ARGB32)@25.000iT (4:3)"},
        {{.fourCC = kFourCC_UYVY, .width = 641, .height = -481, .eInterlace = eMI_TopFirst, .aspectX = 4},
         L"640(1280)x480(UYVY)@0.000iT"},
        {{.fourCC = kFourCC_r210, .width = 641, .height = 481, .nRowBytes = 4096, .gpuFormat = 0x2057},
         L"641(4096)x-481(r210)@0.000A GPU:BGRA32UN x2"},
        {{}, L""},
    };
    for (const auto& [props, text] : cases) EXPECT_EQ(VidProps2DebugStr(VidProps_Normalized(props)), text);
}

TEST(VideoProps, ComparisonLooksAtWhatItsLevelNames) {
    // This record names a format and nothing else. It has to compare as if the format's own values
    // were filled in.
    const VidProps named{.videoFormat = eMVF_PAL};
    VidProps other = VidProps_FromFormat(eMVF_PAL);
    // PAL in UYVY needs 1440 bytes a row. The padding to 2048 changes the memory layout but not
    // the picture, so the Buffer level alone sees it.
    other.nRowBytes = 2048;
    EXPECT_TRUE(VidProps_IsEqual(named, other));
    EXPECT_TRUE(VidProps_IsEqual(named, other, VidCompare::SizeAndFourCC));
    EXPECT_FALSE(VidProps_IsEqual(named, other, VidCompare::Buffer));

    other = VidProps_FromFormat(eMVF_PAL_16x9);
    EXPECT_FALSE(VidProps_IsEqual(named, other));
    other.aspectMode = kAspectModeIgnore;
    EXPECT_TRUE(VidProps_IsEqual(named, other));
    other.fourCC = kFourCC_HDYC;
    EXPECT_TRUE(VidProps_IsEqual(named, other, VidCompare::Size));
    EXPECT_FALSE(VidProps_IsEqual(named, other, VidCompare::SizeAndFourCC));
}

TEST(VideoProps, MergingFillsWhatTheRequestLeavesOpen) {
    const VidProps defaults = VidProps_FromFormat(eMVF_HD720_50p, kFourCC_NV12);
    // An open height takes the direction usual for the pixel format, hence -720 for ARGB32. The
    // interlaced request does not keep the NV12 of the defaults and gets YV16.
    const std::pair<VidProps, const wchar_t*> cases[] = {
        {{}, L"1280(1280)x720(NV12)@50.000p (16:9)"},
        {{.fourCC = kFourCC_ARGB32}, L"1280(5120)x-720(ARGB32)@50.000p (16:9)"},
        {{.width = 641, .height = -480, .eInterlace = eMI_TopFirst, .rate = 25}, L"640(640)x480(YV16)@25.000iT (16:9)"},
    };
    for (const auto& [props, text] : cases) EXPECT_EQ(VidProps2DebugStr(VidProps_Merge(props, defaults, true)), text);
    EXPECT_EQ(VidProps_Merge({.width = 1280, .height = 720}, {}, true).fourCC, kFourCC_HDYC);
}

TEST(VideoProps, UpdatingChangesOnlyWhatNeedsNoConversion) {
    VidProps target = VidProps_FromFormat(eMVF_NTSC);
    // Another width or pixel layout would need a conversion, so the whole update is refused,
    // including the field order. The next call shows this: inverting still starts from bottom
    // field first and gives iT.
    EXPECT_EQ(VidProps_Update(target, {.fourCC = kFourCC_ARGB32, .width = 8, .eInterlace = eMI_Progressive}), 0U);
    EXPECT_EQ(VidProps_Update(target, {.fourCC = kFourCC_HDYC, .eInterlace = eMI_Invert, .aspectX = 2, .aspectY = 1}),
              kUpdatedInterlace | kUpdatedAspect | kUpdatedColours);
    EXPECT_EQ(VidProps2DebugStr(target), L"720(1440)x486(HDYC)@29.970iT (2:1)");
    // The record no longer matches the format it was made from, so it must not go on naming it.
    EXPECT_EQ(target.videoFormat, unsigned{eMVF_Custom});
}

TEST(VideoFormat, BroadcastRatesGetTheirExactDuration) {
    // 59.94 stands for 60000/1001, which gives 1e7 * 1001 / 60000 = 166833.33. 59.9 is too far
    // from it and is taken literally. A rate of 0 returns the given duration.
    EXPECT_EQ(Rate2FrameDuration(59.94, 0), 166833.33333333334);
    EXPECT_EQ(Rate2FrameDuration(23.98, 0), 417083.3333333333);
    EXPECT_EQ(Rate2FrameDuration(59.9, 0), 1e7 / 59.9);
    EXPECT_EQ(Rate2FrameDuration(0, 400'000), 400'000);
}

TEST(AudioProps, IsValidWithinItsLimits) {
    const std::pair<AudProps, bool> cases[] = {
        {{128, 48000, 16}, true}, {{129, 48000, 16}, false}, {{1, 801, kFloatSamples}, true},
        {{0, 48000, 16}, false},  {{-1, 48000, 16}, false},  {{2, 800, 24}, false},
        {{2, 48000, 20}, true},   {{2, 48000, 8}, false},    {{2, 48000, 32}, true},
    };
    for (const auto& [props, isValid] : cases) EXPECT_EQ(AudProps_IsValid(props), isValid) << props.channels;
}

TEST(AudioProps, SamplesAreCountedInWholeBlocks) {
    // A 20-bit sample takes three bytes, so a stereo block has 6 and 601 bytes hold 100 blocks
    // with one byte left over. 129 channels are invalid and give 0, although 258 bytes would be
    // exactly one block.
    EXPECT_EQ(AudProps_BytesToSamples({2, 48000, 20}, 601), 100);
    EXPECT_EQ(AudProps_BytesToSamples({16, 48000, kFloatSamples}, 640), 10);
    EXPECT_EQ(AudProps_BytesToSamples({129, 48000, 16}, 258), 0);
}

TEST(Timecode, CountsDroppedLabelsAndFramePairs) {
    // Drop-frame counting skips two labels a minute except in every tenth: 108000 - 54 * 2 =
    // 107892. Likewise 00:01:00;02 directly follows 00:00:59;29 and is frame 1800.
    EXPECT_EQ(Timecode2Frames({1, 0, 0, 0, kTimecodeDropFrame}, 29.97), 107'892);
    EXPECT_EQ(Timecode2Frames({0, 1, 0, 2, kTimecodeDropFrame}), 1800);
    EXPECT_EQ(Timecode2Frames({0, 0, 1, 40}, 50), 90);
    EXPECT_EQ(Timecode2Frames({.flags = kTimecodeInvalid}, 25), -1);
    // Above 30 frames a second the label counts pairs. Frame 71 at 50 is 21 frames into its
    // second, which is pair 10 and its second frame, written as .1.
    EXPECT_EQ(Timecode2Str(Frames2Timecode(71, 50)), L"00:00:01:10.1");
    EXPECT_EQ(Timecode2Str(Frames2Timecode(107'892, 29.97)), L"00:59:56:12");
    EXPECT_EQ(Frames2Timecode(-1, 25).flags, kTimecodeInvalid);
    for (const double rate : {23.976, 25.0, 29.97, 48.0, 50.0, 59.94}) {
        // The step shares no factor with the frame counts of a second, so the samples fall on many
        // different labels.
        for (int frame = 0; frame < 300'000; frame += 997) {
            ASSERT_EQ(Timecode2Frames(Frames2Timecode(frame, rate)), frame) << rate;
        }
    }
}

TEST(MediaText, ReadsAsUsersAndTheLogKnowIt) {
    // Times are in units of 100 ns. 12'345'678 is 1.234 s and 5678 units, and the part after the
    // apostrophe is left out when it is zero. The largest value stands for an open end and prints
    // as an asterisk.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {VidProps2Str(VidProps_FromFormat(eMVF_HD1080_50i)), L"HD1080-50i HDYC 1920x1080@25.00iT 16:9"},
        {VidProps2Str({.videoFormat = eMVF_PAL}), L"PAL UYVY 720x576@25.00A 4:3"},
        {VidProps2Str({.videoFormat = eMVF_Disabled}), L"<None>"},
        {VidProps2Str({.width = 64, .height = 64}), L"<Auto/Not Specified>"},
        {AudProps2Str({2, 48000, kFloatSamples}), L"48000 Hz, 2 Ch, 32-bit (float)"},
        {AudProps2Str({-1}), L"<None>"},
        {AudProps2DebugStr({2, 48000, 24, 4}), L"2,48000,24i:" + std::wstring(29, L'0') + L"1"},
        {AudProps2DebugStr({-1}), L"disabled"},
        {Time2Str(12'345'678), L"1.234'5678"},
        {Time2Str(-2'500'000), L"-0.250"},
        {Time2Str(INT64_MIN + 1), L"-922337203685.477'5807"},
        {FrameTime2Str({0, INT64_MAX, {1, 2, 3, 4, 0x101}, 0x100}), L"0.000..*(01:02:03;04.0)F00100"},
        {FourCCToText(3), L"BI_BITFIELDS"},
        {FourCCToText(0xABC), L"0xABC"},
        {DXGIFormat2Str(116), L"#ERR#"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
}

// The checked build traps on any overflow.
TEST(VideoProps, ExtremeFieldValuesAreHarmless) {
    // INT_MIN has no positive counterpart, so code that takes a magnitude must handle it apart.
    constexpr int kValues[] = {0, 1, -1, 14, 94, 255, 720, 1080, 1920, INT_MAX, INT_MIN};
    constexpr uint32_t kFourCCs[] = {0, kFourCC_v210, kFourCC_r210, kFourCC_Y444, kFourCC_NV12, kFourCC_ARGB32};
    constexpr double kRates[] = {0, 25, -50, 1e300, 1e-300, NAN, INFINITY};
    // The fixed seed gives the same values on each run, so a failing round can be repeated.
    std::minstd_rand random(1);
    const auto any = [&](const auto& _values) { return _values[random() % std::size(_values)]; };
    const auto anyProps = [&] {
        return VidProps{static_cast<unsigned>(any(kValues)),
                        any(kFourCCs),
                        any(kValues),
                        any(kValues),
                        any(kValues),
                        any(kValues),
                        0,
                        0,
                        0,
                        any(kRates)};
    };
    for (int round = 0; round < 5000; ++round) {
        const VidProps props = VidProps_Merge(anyProps(), anyProps(), true);
        ASSERT_GE(VidProps_BufferSize(props), 0);
        ASSERT_FALSE(VidProps2Str(props).empty());
        // The random labels are mostly impossible and the rate may be zero, negative or not
        // finite. Whatever number comes out, even -1, has to convert back without a negative
        // frame.
        const int frame = Timecode2Frames({any(kValues), any(kValues), any(kValues), any(kValues), 1}, props.rate);
        ASSERT_GE(Frames2Timecode(frame, props.rate).frames, 0);
    }
}

}  // namespace
}  // namespace kx
