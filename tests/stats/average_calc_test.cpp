/*
 * Feeds known values to an average calculator and checks its count, extremes, mean and deviation,
 * first while empty, then as its window fills and slides.
 */
#include "stats/average_calc.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(AverageCalc, ReportsTheSampleDeviation) {
    MAverageCalc average;
    EXPECT_EQ(average.GetStat().count, -1);
    EXPECT_EQ(average.GetDebugStr(), L"Avg:0.000 Min:0.000 Max:0.000 Jitter:0.000");

    EXPECT_EQ(average.AddTime(5), 1);
    EXPECT_EQ(average.GetDebugStr(), L"Avg:5.000 Min:5.000 Max:5.000 Jitter:0.000");

    average.AddTime(1);
    average.AddTime(3);
    // The squared deviations of 5, 1 and 3 from 3 add up to 8; divided by one less than the count
    // they give 4, so the jitter is 2.
    EXPECT_EQ(average.GetDebugStr(), L"Avg:3.000 Min:1.000 Max:5.000 Jitter:2.000");
}

TEST(AverageCalc, WindowHoldsTheLatest65Values) {
    MAverageCalc average;
    for (int value = 0; value < 300; ++value) {
        // Value 64 still has 0 as its oldest, and value 65 is the first to push it out.
        const int oldest = std::max(0, value - 64);
        ASSERT_EQ(average.AddTime(value), value - oldest + 1);
        const MAverageStat stat = average.GetStat();
        ASSERT_EQ(stat.min, oldest);
        ASSERT_EQ(stat.max, value);
        ASSERT_EQ(stat.mean, (oldest + value) / 2.0);
    }
}

}  // namespace
}  // namespace kx
