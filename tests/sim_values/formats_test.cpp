#include <gtest/gtest.h>

#include <ntv2formatdescriptor.h>
#include <ntv2utils.h>

namespace {

TEST(Formats, FrameSizeFollowsRasterPackingAndVanc) {
    const struct {
        NTV2VideoFormat format;
        NTV2FrameBufferFormat pixels;
        NTV2VANCMode vanc;
        ULWord firstLine;
        ULWord bytes;
    } cases[] = {
        {NTV2_FORMAT_525_5994, NTV2_FBF_8BIT_YCBCR, NTV2_VANCMODE_OFF, 0, 720 * 486 * 2},
        {NTV2_FORMAT_625_5000, NTV2_FBF_8BIT_YCBCR, NTV2_VANCMODE_TALLER, 36, 720 * 612 * 2},
        {NTV2_FORMAT_720p_5000, NTV2_FBF_10BIT_YCBCR, NTV2_VANCMODE_OFF, 0, 27 * 128 * 720},
        {NTV2_FORMAT_1080i_5000, NTV2_FBF_ARGB, NTV2_VANCMODE_TALL, 32, 1920 * 1112 * 4},
        {NTV2_FORMAT_1080p_2500, NTV2_FBF_8BIT_YCBCR_420PL3, NTV2_VANCMODE_OFF, 0, 1920 * 1080 * 3 / 2},
        {NTV2_FORMAT_4x1920x1080p_2500, NTV2_FBF_8BIT_YCBCR, NTV2_VANCMODE_TALL, 0, 3840 * 2160 * 2},
        {NTV2_FORMAT_4x4096x2160p_6000, NTV2_FBF_ARGB, NTV2_VANCMODE_OFF, 0, 8192 * 4320 * 4},
        {NTV2_FORMAT_UNKNOWN, NTV2_FBF_8BIT_YCBCR, NTV2_VANCMODE_OFF, 0, 0},
        {NTV2_FORMAT_1080i_5000, NTV2_FBF_INVALID, NTV2_VANCMODE_OFF, 0, 0},
        {NTV2_FORMAT_1080i_5000, NTV2_FBF_ARGB, NTV2_VANCMODE_INVALID, 0, 0},
    };
    for (const auto& [format, pixels, vanc, firstLine, bytes] : cases) {
        const NTV2FormatDescriptor raster(format, pixels, vanc);
        EXPECT_EQ(raster.GetFirstActiveLine(), firstLine) << format;
        EXPECT_EQ(raster.GetTotalBytes(), bytes) << format;
    }
    EXPECT_EQ(GetVideoWriteSize(NTV2_FORMAT_1080i_5000, NTV2_FBF_8BIT_YCBCR), 1013U * 4096);
}

TEST(Formats, DescriptorMadeFromAStandardCountsAsProgressive) {
    EXPECT_TRUE(IsProgressivePicture(NTV2FormatDescriptor(NTV2_STANDARD_1080, NTV2_FBF_ARGB).GetVideoFormat()));
    EXPECT_FALSE(IsProgressivePicture(NTV2FormatDescriptor(NTV2_FORMAT_1080i_5000, NTV2_FBF_ARGB).GetVideoFormat()));
}

TEST(Formats, TopFieldOf525LinesIsTheSecond) {
    EXPECT_EQ(NTV2SmpteLineNumber(NTV2_STANDARD_525).GetFirstActiveLine(NTV2_FIELD0), 283U);
    EXPECT_EQ(NTV2SmpteLineNumber(NTV2_STANDARD_1080).GetFirstActiveLine(NTV2_FIELD0), 21U);
    EXPECT_EQ(NTV2SmpteLineNumber(NTV2_STANDARD_1080).GetFirstActiveLine(NTV2_FIELD1), 584U);
}

TEST(Formats, QuarterOfAFormatRunsAtItsRateAndGrowsBack) {
    for (int number = 0; number < NTV2_MAX_NUM_VIDEO_FORMATS; ++number) {
        const auto format = static_cast<NTV2VideoFormat>(number);
        const NTV2FrameRate rate = GetNTV2FrameRateFromVideoFormat(format);
        EXPECT_EQ(rate != NTV2_FRAMERATE_UNKNOWN, NTV2_IS_VALID_VIDEO_FORMAT(format)) << number;
        const NTV2VideoFormat quarter = GetQuarterSizedVideoFormat(format);
        if (quarter == format) continue;
        EXPECT_EQ(GetNTV2FrameRateFromVideoFormat(quarter), rate) << number;
        EXPECT_EQ(GetQuadSizedVideoFormat(quarter, NTV2_IS_SQUARE_DIVISION_FORMAT(format)), format);
    }
}

TEST(Formats, AnyFiveFramesHoldExactlyTheirTimeOfAudio) {
    for (int number = NTV2_FRAMERATE_6000; number <= NTV2_FRAMERATE_1498; ++number) {
        const auto rate = static_cast<NTV2FrameRate>(number);
        for (const NTV2AudioRate audio : {NTV2_AUDIO_48K, NTV2_AUDIO_96K, NTV2_AUDIO_192K}) {
            ULWord samples = 0;
            for (ULWord frame = 3; frame < 8; ++frame) samples += GetAudioSamplesPerFrame(rate, audio, frame);
            EXPECT_NEAR(samples, 5 * GetAudioSamplesPerSecond(audio) / GetFramesPerSecond(rate), 1e-6) << number;
        }
    }
    EXPECT_EQ(GetAudioSamplesPerFrame(NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, 0), 1602U);
    EXPECT_EQ(GetAudioSamplesPerFrame(NTV2_FRAMERATE_2500, NTV2_AUDIO_48K, 0, true), 960U);
    EXPECT_EQ(GetAudioSamplesPerFrame(NTV2_FRAMERATE_UNKNOWN, NTV2_AUDIO_48K), 0U);
}

}  // namespace
