// A capture whose reader falls behind until the board's ring overflows. AJA's driver then writes the frames that come
// over the one being written, counts each as dropped as it begins, and puts their packets into the oldest frame that
// the host has not fetched.
#include <cwchar>
#include <string>
#include <vector>

#include "ntv2rp188.h"
#include "system/station.h"

namespace kx::test {
namespace {

using namespace ntv2sim;

constexpr NTV2VideoFormat kFormat = NTV2_FORMAT_625_5000;
constexpr int64_t kFrameTicks = 10'000'000 / 25;  // in the runtime's ticks of 100 ns
constexpr uint8_t kMarker = 0xAB;
constexpr int kFramesToTake = 14;

// Each frame carries its number in a VANC packet on line 9 and in its VITC.
void Stamp(uint32_t _number, ntv2sim::Frame& _frame) {
    const auto byte = [&](unsigned _shift) { return static_cast<uint8_t>(_number >> _shift); };
    std::vector<uint8_t> packet{0xFF, 0x80, 9, 0x45, 0x01, 4, kMarker, byte(16), byte(8), byte(0)};
    uint8_t sum = 0;
    for (size_t at = 3; at < packet.size(); ++at) sum = static_cast<uint8_t>(sum + packet[at]);
    packet.push_back(sum);
    _frame.ancillary[0].insert(_frame.ancillary[0].end(), packet.begin(), packet.end());
    CRP188(_number % 25, _number / 25 % 60, _number / 1500 % 60, 1, kTCFormat25fps).GetRP188Reg(_frame.timecodes.vitc);
}

std::wstring HexOf(uint32_t _number) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%02X%06X", kMarker, _number);
    return text;
}

// A reader's own first frame is a break too, and a skip.
bool IsDeviceBreak(const Frame& _frame) {
    return (InfoOf(_frame).time.flags & (kFrameBreakMask | kFrameSkipped)) == kFrameBreak;
}

class Overflow : public testing::TestWithParam<ULWord> {};

TEST_P(Overflow, LeavesNoFrameWithAnothersPacketsAndBreaksOnTheFirstAfterTheGap) {
    const ULWord dropped = GetParam();
    Station station;
    station.rig.Generate(Sdi(1), {.format = kFormat, .edit = Stamp});
    Capture capture(station.module, NTV2_CHANNEL1);
    capture.Set(L"capture_cc", L"true");
    capture.Set(L"capture_vanc", L"true");
    // Room for all that the ring holds, so that the reader loses none of them.
    capture.Set(L"output.buffers", L"16");
    ASSERT_EQ(capture.Start(), S_OK);

    const auto take = [&] {
        for (int step = 0; step < 10; ++step) {
            if (Frame frame = capture.Take()) return frame;
            if (!station.rig.StepWhenWaiting(NTV2_CHANNEL1)) break;
        }
        throw std::runtime_error("No frame came");
    };
    std::vector<Frame> frames{take()};
    station.runtime.FailAlways(RuntimeCall::FrameCreate);
    // The board drops a frame at each frame's first field that finds its ring holding six frames besides the one being
    // written. The thread is starved until the last of them is dropped, and the second field's interrupt wakes it.
    const auto isStarved = [&] { return station.rig.Status(NTV2_CHANNEL1).dropped >= dropped; };
    while (!isStarved()) ASSERT_TRUE(station.rig.StepWhenWaiting(NTV2_CHANNEL1));
    station.runtime.StopFailing(RuntimeCall::FrameCreate);
    while (frames.size() < kFramesToTake) frames.push_back(take());
    ASSERT_EQ(station.rig.Status(NTV2_CHANNEL1).dropped, dropped);

    const auto numberOf = [&](size_t _index) { return PatternOf(frames[_index]); };
    std::optional<size_t> afterGap;
    for (size_t index = 1; index < frames.size(); ++index) {
        SCOPED_TRACE(std::to_string(index) + ": frame " + std::to_string(numberOf(index)));
        const Frame& frame = frames[index];
        ASSERT_GT(numberOf(index), numberOf(index - 1));
        const uint32_t lost = numberOf(index) - numberOf(index - 1) - 1;
        if (lost != 0) {
            EXPECT_FALSE(afterGap.has_value());
            EXPECT_EQ(lost, dropped);
            afterGap = index;
        }
        EXPECT_EQ(IsDeviceBreak(frame), lost != 0);
        const MFrameInfo info = InfoOf(frame);
        EXPECT_EQ(info.time.start - InfoOf(frames[0]).time.start, (numberOf(index) - numberOf(0)) * kFrameTicks);
        const MTimecode& timecode = info.time.timecode;
        EXPECT_EQ(timecode.seconds * 25 + timecode.frames, static_cast<int>(numberOf(index) % 1500));

        // The first frame fetched after the drop, and the one after the gap, may hold packets of frames that were
        // lost. All others hold their own.
        const std::optional<std::wstring> packets = TextOf(frame, L"ANC.Line.9");
        if (packets) {
            EXPECT_NE(packets->find(HexOf(numberOf(index))), std::wstring::npos);
        } else {
            EXPECT_TRUE(index == 1 || lost != 0);
        }
    }
    EXPECT_TRUE(afterGap.has_value());
    frames.clear();
    EXPECT_EQ(capture.Close(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(ByFrames, Overflow, testing::Values(1U, 2U, 5U));

}  // namespace
}  // namespace kx::test
