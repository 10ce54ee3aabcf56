/*
 * Sends made-up output frames to the timing statistics and checks what these publish on a node.
 * The frames' own times advance evenly by 400,000 ticks of 100 ns, while the sending time, sync
 * offset and rate vary by test. The frame is kept between sends, so each interval is added to the
 * last sending time.
 */
#include "stats/output_timing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kx {
namespace {

class OutputTimingTest : public testing::Test {
protected:
    // The frames' own times always say 25 a second.
    void Send(int64_t _interval, int64_t _syncOffset = 0, double _rate = 25) {
        m_frame = {m_frame.start + 400'000, m_frame.sentAt + _interval, _syncOffset, _rate};
        m_timing.OnFrame(*m_node, m_frame);
    }
    // A key that is absent reads as NAN, which equals nothing, so a missing value fails the
    // comparison.
    double Value(const wchar_t* _key) { return m_node->GetAttribute<double>(_key, NAN); }

    XMLParse::XMLNodePtr m_node = XMLParse::CreateNode(L"stat");
    OutputTiming m_timing;
    OutputFrame m_frame;
};

TEST_F(OutputTimingTest, WindowStartsWithTheFourthFrameAndLeavesOutTheNewest) {
    for (int round = 0; round < 2; ++round, m_timing.Reset(), m_node->Clear()) {
        Send(7);
        EXPECT_EQ(m_node->AttributesCount(), 0);
        Send(400'000, -10'000);
        Send(600'000, 30'000);
        EXPECT_EQ(m_node->AttributesCount(), 1);
        EXPECT_EQ(Value(L"fps_desired"), 25);

        // The window now holds 40 and 60 ms: their mean of 50 ms is 20 frames a second, and
        // deviations of 10 ms each give a variance of 200 / 1. This frame's own 45 ms and offset
        // of 90 ms are left out as the newest.
        Send(450'000, 900'000);
        EXPECT_EQ(Value(L"fps_avg"), 20);
        EXPECT_DOUBLE_EQ(Value(L"jitter"), std::sqrt(200));
        EXPECT_EQ(Value(L"min_time"), 40);
        EXPECT_EQ(Value(L"max_time"), 60);
        EXPECT_EQ(Value(L"avg_sync_offset"), 1);
        EXPECT_DOUBLE_EQ(Value(L"stddev_sync_offset"), std::sqrt(8));
        EXPECT_EQ(Value(L"min_time_offset"), -1);
        EXPECT_EQ(Value(L"max_time_offset"), 3);
    }
}

TEST_F(OutputTimingTest, LateFrameShowsFor128Frames) {
    for (int frame = 0; frame < 200; ++frame) Send(400'000);
    Send(900'000);
    // The late frame enters the window with the first of these sends and leaves it with the 129th.
    for (int frame = 0; frame < 128; ++frame) {
        Send(400'000);
        ASSERT_EQ(Value(L"max_time"), 90) << frame;
    }
    Send(400'000);
    EXPECT_EQ(Value(L"max_time"), 40);
    EXPECT_EQ(Value(L"fps_desired"), 25);
}

TEST_F(OutputTimingTest, CountsLateAndEarlyFramesAgainstTheNominalDuration) {
    using Counts = std::array<int, 4>;  // over 200, 166 and 133 per cent, and under 50
    // Reaching a limit counts, and a longer interval counts under the lower limits too: 800,000 is
    // twice 400,000 and adds to three counts. A rate of 59.95 is measured against 166,833 ticks,
    // the duration at 60000/1001, so its double is 333,666. At a rate of 0, one tick is over all
    // three.
    const struct {
        double rate;
        int64_t interval;
        Counts expected;
    } cases[] = {
        {25, 800'000, {1, 1, 1, 0}},    {25, 799'999, {0, 1, 1, 0}}, {25, 666'664, {0, 1, 1, 0}},
        {25, 666'663, {0, 0, 1, 0}},    {25, 533'320, {0, 0, 1, 0}}, {25, 533'319, {0, 0, 0, 0}},
        {25, 200'001, {0, 0, 0, 0}},    {25, 200'000, {0, 0, 0, 1}}, {59.95, 333'666, {1, 1, 1, 0}},
        {59.95, 333'665, {0, 1, 1, 0}}, {0, 1, {1, 1, 1, 0}},
    };
    for (int frame = 0; frame < 3; ++frame) Send(400'000);
    for (const auto& [rate, interval, expected] : cases) {
        // The counts live on the node, so clearing it makes each case show its own frame alone.
        m_node->Clear();
        Send(interval, 0, rate);
        const auto count = [&](const wchar_t* _key) { return m_node->GetAttribute<int>(_key); };
        EXPECT_EQ(
            (Counts{count(L"time_over_200"), count(L"time_over_166"), count(L"time_over_133"), count(L"time_less_50")}),
            expected)
            << interval << " at " << rate;
    }
}

}  // namespace
}  // namespace kx
