#include "runtime/frames.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/format.h"
#include "runtime/frame_text.h"
#include "runtime/named_values.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

class RuntimeFrames : public testing::Test {
protected:
    SimRuntime m_runtime;
};

TEST_F(RuntimeFrames, PropertiesComeWithTheLowestAddressAndAPositivePitch) {
    for (const auto& [fourCC, pitch] : {std::pair{kFourCC_UYVY, 1440}, {kFourCC_ARGB32, 2880}}) {
        const Frame frame = m_runtime.MakeFrame(eMVF_PAL, fourCC);
        AVProps described = InfoOf(frame).props;
        described.video.nRowBytes = 0;
        SetProps(frame, described);
        PutAudio(frame, {2, 48000, 16}, std::vector<int16_t>(6));

        int samples = 0;
        BYTE* video = nullptr;
        BYTE* audio = nullptr;
        bool isFrame = false;
        EXPECT_EQ(KXFrame_AVPropsGet(frame.Get(), &samples, &video, &audio, &isFrame).video.nRowBytes, pitch);
        EXPECT_EQ(samples, 3);
        EXPECT_EQ(video, PixelsOf(frame).data());
        EXPECT_EQ(audio, InfoOf(frame).audioData);
        EXPECT_TRUE(isFrame);
        EXPECT_EQ(KXFrame_AVPropsGet(frame.Get()).video.nRowBytes, 0);
    }
}

TEST_F(RuntimeFrames, WhatIsNoFrameGivesZeroRecords) {
    for (IUnknown* object : std::initializer_list<IUnknown*>{nullptr, m_runtime.Factory()}) {
        BYTE stale = 0;
        int samples = 1;
        BYTE* video = &stale;
        BYTE* audio = &stale;
        bool isFrame = true;
        EXPECT_EQ(KXFrame_AVPropsGet(object, &samples, &video, &audio, &isFrame).video.width, 0);
        EXPECT_FALSE(samples || video || audio || isFrame);
        EXPECT_EQ(KXFrame_TimeGet(object).stop, 0);
        EXPECT_EQ(KXFrame_InfoGet(object).id, 0);
    }
}

TEST_F(RuntimeFrames, InformationComesThroughItsOwnInterfaceWhereThereIsOne) {
    const Frame frame = m_runtime.MakeFrame();
    SetTime(frame, {.start = 5, .stop = 7});
    EXPECT_EQ(KXFrame_TimeGet(frame.Get()).stop, 7);
    EXPECT_EQ(KXFrame_InfoGet(frame.Get()).time.stop, 7);
    EXPECT_EQ(m_runtime.CallCount(RuntimeCall::InfoGet), 0);

    m_runtime.Hide<IKXFrameInfo>();
    EXPECT_EQ(KXFrame_InfoGet(frame.Get()).time.stop, 7);
}

TEST_F(RuntimeFrames, AnAbsentTextIsNullAndAnEmptyOneIsNot) {
    const Frame frame = m_runtime.MakeFrame();
    SetText(frame, L"empty", L"");
    SetText(frame, L"v_colors", L"bt709");
    EXPECT_EQ(NamedValues_GetStr(frame.Get(), L"v_colors").Str(), L"bt709");
    EXPECT_NE(NamedValues_GetStr(frame.Get(), L"empty").Get(), nullptr);
    EXPECT_EQ(NamedValues_GetStr(frame.Get(), L"absent").Get(), nullptr);
    EXPECT_EQ(NamedValues_GetInt64(frame.Get(), L"absent"), 0);
}

TEST_F(RuntimeFrames, AgeCountsFromTheCreationTimeInLocalTime) {
    constexpr double kDayMs = 86'400'000;
    constexpr double kSlackMs = 600'000;  // less than any time zone's offset, more than any test takes
    const Frame frame = m_runtime.MakeFrame();
    EXPECT_NEAR(NamedValues_AgeMs(frame.Get()), 0, kSlackMs);

    SYSTEMTIME now{};
    FILETIME count{};
    GetLocalTime(&now);
    SystemTimeToFileTime(&now, &count);
    SetNumber(frame, L"__crtm_",
              (int64_t{count.dwHighDateTime} << 32) + count.dwLowDateTime - 86'400 * kTicksPerSecond);
    EXPECT_NEAR(NamedValues_AgeMs(frame.Get()), kDayMs, kSlackMs);

    SetNumber(frame, L"__crtm_", 0);
    EXPECT_EQ(NamedValues_AgeMs(frame.Get()), 0);
}

TEST_F(RuntimeFrames, TheLogLineTellsAllAboutAFrame) {
    const Frame frame = m_runtime.MakeFrame({.video = {.videoFormat = eMVF_HD1080_50i}, .locked = 1});
    SetTime(frame,
            {.start = 400'000, .stop = 800'000, .timecode = {10, 2, 3, 4, kTimecodeBase25, 77}, .flags = 0x7E000101});
    PutAudio(frame, {2, 48000, 16, 3}, std::vector<int16_t>(2 * 1920));
    SetBlob(frame, L"C708", {1});
    SetText(frame, L"SCTE-35", L"cue");
    SetNumber(frame, L"__crtm_", 0);

    const MFrameInfo info = InfoOf(frame);
    EXPECT_EQ(KXFrame_InfoStrUnk(frame.Get()),
              L"t:0.040..0.080(10:02:03:04) #77 (400000) f:7E000101L B:1.00 1920(3840)x1080(HDYC)@25.000iT (16:9) "
              L"2:48000:16:3(1920/0.040) delay=0.000 Dt:1(CC:0,1 S35) Obj:0 Str:1 " +
                  Format(L"ID:%I64X V:0x%08X(4147200) A:0x%08X(7680) ", info.id, PtrToUint(info.videoData),
                         PtrToUint(info.audioData)));
}

TEST_F(RuntimeFrames, TheLogLineIsBoundedWhateverTheFrameHolds) {
    const Frame frame = m_runtime.MakeFrame();
    SetProps(frame, {.video = {.eInterlace = -1, .rate = 1e308, .aspectMode = ~0u, .gpuFormat = ~0u},
                     .audio = {INT_MIN, INT_MIN, INT_MIN, ~0u}});
    SetTime(frame, {.start = INT64_MIN + 1, .stop = INT64_MAX - 1, .flags = 0x01000000});
    SetNumber(frame, L"__crtm_", INT64_MIN);
    const std::wstring text = KXFrame_InfoStr(frame.Get());
    EXPECT_EQ(text.size(), 511u);
    EXPECT_NE(text.find(L"f:1000000U B:-1.00 "), std::wstring::npos);
}

TEST_F(RuntimeFrames, TheLogLineSaysWhenThereIsNoFrame) {
    EXPECT_EQ(KXFrame_InfoStrUnk(nullptr), L"IKXFrame=NULL (0x00000000)");
    EXPECT_EQ(KXFrame_InfoStrUnk(m_runtime.Factory()),
              Format(L"IKXFrame(0x%08X) QI FAILED hr=0x80004002", PtrToUint(m_runtime.Factory())));
}

}  // namespace
}  // namespace kx::test
