#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "com/bstr.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes CopyOf(std::span<const uint8_t> _bytes) {
    return {_bytes.begin(), _bytes.end()};
}

class SimPicture : public testing::Test {
protected:
    // Each byte holds its own offset, so a converted picture shows where its bytes came from.
    Frame Numbered(const VidProps& _props) const {
        Frame frame = m_runtime.MakeFrame(_props);
        const std::span<uint8_t> pixels = PixelsOf(frame);
        std::iota(pixels.begin(), pixels.end(), uint8_t{0});
        return frame;
    }

    HRESULT Convert(const Frame& _frame, uint32_t _fourCC, Frame& _copy) const {
        CComPtr<IUnknown> copy;
        const HRESULT result = m_runtime.Factory()->FrameConvert(_frame.Get(), copy.Put(), 0x12, _fourCC);
        _copy = Query<IKXFrame>(copy);
        return result;
    }

    SimRuntime m_runtime;
};

TEST_F(SimPicture, HasTheSizeAndPitchOfItsFormat) {
    const struct {
        eMVideoFormat format;
        uint32_t fourCC;
        int pitch;
        unsigned int rows;
        size_t bytes;
    } cases[] = {
        {eMVF_HD1080_50i, 0, 3840, 1080, 3840 * 1080},      {eMVF_HD720_50p, kFourCC_v210, 3456, 720, 3456 * 720},
        {eMVF_PAL, kFourCC_ARGB32, -2880, 576, 2880 * 576}, {eMVF_NTSC, kFourCC_NV12, 720, 486, 720 * 486 * 3 / 2},
        {eMVF_PAL, kFourCC_Y444, 720, 576, 720 * 576 * 3},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.bytes);
        const Frame frame = m_runtime.MakeFrame(each.format, each.fourCC);
        MVideoBuffer buffer{};
        ASSERT_EQ(frame->VideoBufferGet(&buffer), S_OK);
        const std::span<uint8_t> pixels = PixelsOf(frame);
        EXPECT_EQ(pixels.size(), each.bytes);
        EXPECT_EQ(buffer.pitch, each.pitch);
        EXPECT_EQ(buffer.rows, each.rows);
        EXPECT_EQ(buffer.firstRow, each.pitch > 0 ? pixels.data() : pixels.data() + each.bytes + each.pitch);
        EXPECT_TRUE(IsBadReadPtr(pixels.data() + each.bytes + 15, 1));
    }
}

TEST_F(SimPicture, IsMissingWithoutVideoAndOnTheGpu) {
    EXPECT_EQ(PixelsOf(m_runtime.MakeFrame()).data(), nullptr);
    EXPECT_EQ(PixelsOf(m_runtime.MakeFrame(eMVF_Disabled)).data(), nullptr);

    const MFrameInfo gpu = InfoOf(m_runtime.MakeFrame(VidProps{.videoFormat = eMVF_PAL, .gpuFormat = 87}));
    EXPECT_EQ(gpu.videoData, nullptr);
    EXPECT_EQ(gpu.props.video.gpuFormat, 87u);
}

TEST_F(SimPicture, ComesFromThePoolAndIsBlackUnlessToldNotToFill) {
    const AVProps props{.video = {.fourCC = kFourCC_UYVY, .width = 2, .height = 1}};
    const uint8_t* memory = PixelsOf(Numbered(props.video)).data();

    CComPtr<IUnknown> unfilled;
    ASSERT_EQ(m_runtime.Factory()->FrameCreate(&props, 0, 0, 0, unfilled.Put(), CComBSTR(L"no_fill=true").Get()), S_OK);
    EXPECT_EQ(PixelsOf(Query<IKXFrame>(unfilled)).data(), memory);
    EXPECT_EQ(CopyOf(PixelsOf(Query<IKXFrame>(unfilled))), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(m_runtime.LastCreateOptions(), L"no_fill=true");

    unfilled.Release();
    EXPECT_EQ(CopyOf(PixelsOf(m_runtime.MakeFrame(props))), (Bytes{128, 16, 128, 16}));
}

TEST_F(SimPicture, EveryPlanarLayoutConvertsTo422) {
    // Four pixels by two: the luma bytes are 0 to 7 and the chroma planes begin at 8.
    const struct {
        uint32_t fourCC;
        Bytes packed;
    } cases[] = {
        {kFourCC_I420, {8, 0, 10, 1, 9, 2, 11, 3, 8, 4, 10, 5, 9, 6, 11, 7}},
        {kFourCC_YV12, {10, 0, 8, 1, 11, 2, 9, 3, 10, 4, 8, 5, 11, 6, 9, 7}},
        {kFourCC_NV12, {8, 0, 9, 1, 10, 2, 11, 3, 8, 4, 9, 5, 10, 6, 11, 7}},
        {kFourCC_I422, {8, 0, 12, 1, 9, 2, 13, 3, 10, 4, 14, 5, 11, 6, 15, 7}},
        {kFourCC_Y422, {8, 0, 12, 1, 9, 2, 13, 3, 10, 4, 14, 5, 11, 6, 15, 7}},
        {kFourCC_YV16, {12, 0, 8, 1, 13, 2, 9, 3, 14, 4, 10, 5, 15, 6, 11, 7}},
        {kFourCC_Y444, {9, 0, 17, 1, 11, 2, 19, 3, 13, 4, 21, 5, 15, 6, 23, 7}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.fourCC);
        Frame copy;
        ASSERT_EQ(Convert(Numbered({.fourCC = each.fourCC, .width = 4, .height = 2}), kFourCC_HDYC, copy), S_OK);
        EXPECT_EQ(CopyOf(PixelsOf(copy)), each.packed);
        EXPECT_EQ(InfoOf(copy).props.video.fourCC, kFourCC_HDYC);
        EXPECT_EQ(InfoOf(copy).props.video.nRowBytes, 8);
    }
}

TEST_F(SimPicture, InterlacedChromaStaysInItsFieldAndPaddingIsSkipped) {
    const VidProps props{.fourCC = kFourCC_NV12, .width = 2, .height = 4, .nRowBytes = 4, .eInterlace = eMI_TopFirst};
    Frame copy;
    ASSERT_EQ(Convert(Numbered(props), kFourCC_UYVY, copy), S_OK);
    EXPECT_EQ(CopyOf(PixelsOf(copy)), (Bytes{16, 0, 17, 1, 20, 4, 21, 5, 16, 8, 17, 9, 20, 12, 21, 13}));

    // 486 lines do not divide into groups of four.
    EXPECT_EQ(Convert(m_runtime.MakeFrame(eMVF_NTSC, kFourCC_NV12), kFourCC_UYVY, copy), S_OK);
}

TEST_F(SimPicture, ConversionRefusesOtherLayoutsAndAPictureSmallerThanItClaims) {
    Frame copy;
    EXPECT_EQ(Convert(m_runtime.MakeFrame(eMVF_PAL, kFourCC_ARGB32), kFourCC_UYVY, copy), kFormatNotUsable);

    const Frame frame = m_runtime.MakeFrame(eMVF_PAL, kFourCC_I420);
    SetProps(frame, {.video = {.videoFormat = eMVF_HD1080_25p, .fourCC = kFourCC_I420}});
    EXPECT_EQ(Convert(frame, kFourCC_HDYC, copy), kFormatNotUsable);
    EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace kx::test
