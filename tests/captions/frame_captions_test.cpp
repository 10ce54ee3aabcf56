#include "captions/frame_captions.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "captions/cdp_encoder.h"
#include "packets.h"
#include "support/open_log.h"
#include "support/sim_runtime.h"

namespace kx::test {
namespace {

using Items = std::vector<std::pair<const wchar_t*, Bytes>>;

constexpr uint32_t kUntouched = 0xEEEEEEEE;
const Bytes kUntouchedBytes = {0xEE};
const Bytes kTag = {'c', 'c', 'd', 'p'};

// Each item has pairs of its own, so a result shows where it came from.
const Bytes kC608 = {0x94, 0x2C, 0x15, 0x2F};
const Bytes kC708 = kTag + Cdp(0x4F, 77, Section(20, {0xFC, 0xC1, 0xC2}));
const Bytes kUserTriplet = {0xFD, 0x43, 0xC4};
const Bytes kGA94 = Bytes{'G', 'A', '9', '4', 0x03, 0x42, 0xFF, 0xFA, 0x00, 0x00} + kUserTriplet;

// What a 1080i50 frame gets when the counter is at its end.
Bytes Made(const Bytes& _triplets) {
    return kTag + Cdp(0x3F, 0xFFFF, Section(24, _triplets));
}

class FrameCaptions : public testing::Test {
protected:
    Frame FrameWith(const Items& _items) const {
        Frame frame = m_runtime.MakeFrame();
        SetProps(frame, {.video = {.videoFormat = eMVF_HD1080_50i}});
        for (const auto& [name, bytes] : _items) SetBlob(frame, name, bytes);
        return frame;
    }

    SimRuntime m_runtime;
};

TEST_F(FrameCaptions, EachFormComesFromTheBestItemThatTheFrameHas) {
    const Bytes without608 = kTag + Cdp(0x4F, 77, Section(20, {0xFF, 0x01, 0x02}));
    const Bytes cutShort(kC708.begin(), kC708.begin() + 20);
    struct Case {
        Items items;
        uint32_t c608;
        Bytes c708;
        uint16_t counter;
    };
    const Case cases[] = {
        {{{L"C608", kC608}}, kPairs, Made(kField1 + kField2), 0},
        {{{L"C708", kC708}}, 0x0000C2C1, kC708, 0xFFFF},
        {{{L"GA94", kGA94}}, 0xC4438080, Made(kUserTriplet), 0},
        {{{L"C608", kC608}, {L"GA94", kGA94}}, kPairs, Made(kUserTriplet), 0},
        {{{L"C708", kC708}, {L"GA94", kGA94}}, 0x0000C2C1, kC708, 0xFFFF},
        {{{L"C608", kC608}, {L"C708", kC708}}, kPairs, kC708, 0xFFFF},
        {{{L"C708", without608}}, kUntouched, without608, 0xFFFF},
        {{{L"C708", cutShort}}, kUntouched, cutShort, 0xFFFF},
        {{{L"C708", kTag}, {L"GA94", kGA94}}, 0xC4438080, Made(kUserTriplet), 0},
        {{{L"C608", {0x94, 0x2C}}}, 0x00002C94, Made(kField1 + Bytes{0xFD, 0, 0}), 0},
        {{{L"C608", {}}}, 0, Made({0xFC, 0, 0, 0xFD, 0, 0}), 0},
        {{{L"GA94", {'G', 'A'}}}, kUntouched, kUntouchedBytes, 0xFFFF},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(&one - cases);
        uint32_t c608 = kUntouched;
        Bytes c708 = kUntouchedBytes;
        uint16_t counter = 0xFFFF;
        EXPECT_EQ(KXFrame_CCGet(FrameWith(one.items).Get(), &c608, &c708, &counter), S_OK);
        EXPECT_EQ(c608, one.c608);
        EXPECT_EQ(c708, one.c708);
        EXPECT_EQ(counter, one.counter);
    }
}

TEST_F(FrameCaptions, OnlyWhatIsAskedForIsMade) {
    const Frame frame = FrameWith({{L"C608", kC608}});
    uint16_t counter = 5;
    EXPECT_EQ(KXFrame_CCGet(frame.Get(), nullptr, nullptr, &counter), S_OK);
    EXPECT_EQ(counter, 5);

    Bytes c708;
    EXPECT_EQ(KXFrame_CCGet(frame.Get(), nullptr, &c708, nullptr), S_OK);
    EXPECT_EQ(c708, kTag + Cdp(0x3F, 0, Section(24, kField1 + kField2)));
}

TEST_F(FrameCaptions, AWrongChecksumIsCorrectedInTheFrameAndLoggedOnce) {
    const OpenLog log;
    Bytes damaged = kC708;
    damaged.back() ^= 1;
    const Frame frame = FrameWith({{L"C708", damaged}});
    for (int call = 0; call < 2; ++call) {
        Bytes c708;
        KXFrame_CCGet(frame.Get(), nullptr, &c708, nullptr);
        EXPECT_EQ(c708, kC708);
    }
    EXPECT_EQ(BlobOf(frame, L"C708"), kC708);
    EXPECT_EQ(log.Count("UPDATE CS:"), 1U);
    EXPECT_FALSE(log.Contains("ASSERT")) << log.Text();
}

TEST_F(FrameCaptions, WithoutCaptionsOrAFrameNothingIsGiven) {
    uint32_t c608 = kUntouched;
    Bytes c708 = kUntouchedBytes;
    EXPECT_EQ(KXFrame_CCGet(FrameWith({}).Get(), &c608, &c708, nullptr), S_FALSE);
    EXPECT_EQ(KXFrame_CCGet(m_runtime.Factory(), &c608, &c708, nullptr), E_FAIL);
    EXPECT_EQ(KXFrame_CCGet(nullptr, &c608, &c708, nullptr), E_FAIL);
    EXPECT_EQ(c608, kUntouched);
    EXPECT_EQ(c708, kUntouchedBytes);
}

TEST_F(FrameCaptions, ADamagedItemIsPassedOnOrGivesAValidPacketOrNone) {
    std::mt19937 random(608);
    for (const auto& [name, whole] : Items{{L"C608", kC608}, {L"C708", kC708}, {L"GA94", kGA94}}) {
        for (int round = 0; round < 500; ++round) {
            Bytes item = whole;
            item[random() % std::min<size_t>(item.size(), 13)] = static_cast<uint8_t>(random());
            item.resize(1 + random() % (item.size() + 8), 0xFF);
            const Frame frame = FrameWith({{name, item}});

            uint32_t c608 = 0;
            Bytes c708;
            uint16_t counter = 0;
            ASSERT_EQ(KXFrame_CCGet(frame.Get(), &c608, &c708, &counter), S_OK);
            if (c708.empty()) continue;
            const std::span<const uint8_t> cdp = std::span(c708).subspan(kTag.size());
            if (counter == 0) {
                EXPECT_EQ(c708, BlobOf(frame, name));
                EXPECT_LE(CdpEncoder::Wrap(cdp).size(), cdp.size() + 7);
            } else {
                EXPECT_EQ(cdp.size(), 85U);
                EXPECT_EQ(std::accumulate(cdp.begin(), cdp.end(), 0) % 256, 0);
            }
        }
    }
}

}  // namespace
}  // namespace kx::test
