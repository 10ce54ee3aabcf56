/*
 * Runs frame times through one corrector and compares the time line that comes out, in units of
 * 100 ns. The corrector remembers earlier frames, so the order of the calls decides each expected
 * value.
 */
#include "stats/time_corrector.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(TimeCorrector, FramesWithoutTimesCountOnWithoutRoundingError) {
    MTimeCorrector corrector;
    const MFrameTime empty{};
    // A frame lasts 166'666.67 units here. Adding up rounded lengths would give 333'334 and
    // 500'001 for the next two.
    EXPECT_EQ(corrector.CalcTime(nullptr, nullptr).next, 166'667);
    EXPECT_EQ(corrector.CalcTime(nullptr, &empty).next, 333'333);
    const CorrectedTime third = corrector.CalcTime(nullptr, nullptr);
    EXPECT_EQ(third.start, 333'333);
    EXPECT_EQ(third.next, 500'000);
}

TEST(TimeCorrector, KeepsOneTimeLineThroughBreaksAndJumps) {
    // The second row is due at 10'400'000 and comes 100'000 late, which is tolerated and stays as
    // a gap. The third is due at 10'900'000 and comes 100'001 early, so it is joined on at
    // 900'000.
    const struct {
        const char* what;
        int64_t start, length;
        uint32_t flags;
        CorrectedTime expected;
    } frames[] = {
        {"first", 10'000'000, 400'000, kFrameBreak, {0, 400'000, Rebase::FirstFrame}},
        {"10 ms late", 10'500'000, 400'000, 0, {500'000, 900'000}},
        {"over 10 ms early", 10'799'999, 300'000, 0, {900'000, 1'200'000, Rebase::Jump}},
        {"break", 11'100'000, 400'000, kFrameBreak | kFrameNewTime, {1'200'000, 1'600'000, Rebase::Break}},
        {"new time", 11'500'001, 1'000, kFrameNewTime, {1'600'000, 2'000'000, Rebase::NewTime}},
        {"10 s long", 11'900'001, 100'000'000, 0, {2'000'000, 2'400'000}},
        {"break in time", 12'305'001, 400'000, kFrameBreak, {2'400'000, 2'800'000, Rebase::Break}},
        {"break over 10 ms late", 12'900'000, 400'000, kFrameBreak, {2'800'000, 3'200'000, Rebase::Break}},
        {"absurd", INT64_MIN, 0, 0, {3'200'000, 3'600'000, Rebase::Jump}},
    };
    const VidProps video{.rate = 25};
    MTimeCorrector corrector;
    // The second round expects the same results, FirstFrame included, so ResetTime must clear what
    // the rows left behind.
    for (int round = 0; round < 2; ++round, corrector.ResetTime()) {
        for (const auto& [what, start, length, flags, expected] : frames) {
            const MFrameTime time{.start = start, .stop = start + length, .flags = flags};
            const CorrectedTime corrected = corrector.CalcTime(&video, &time);
            EXPECT_EQ(corrected.start, expected.start) << what;
            EXPECT_EQ(corrected.next, expected.next) << what;
            EXPECT_EQ(corrected.rebase, expected.rebase) << what;
        }
    }
}

TEST(TimeCorrector, WithoutARateAFrameLastsAsLongAsTheStepBeforeIt) {
    MTimeCorrector corrector;
    const MFrameTime first{.start = 0, .stop = 200'000};
    // It has no length, so the step from 0 to 210'000 serves as one, not the first frame's
    // 200'000: 210'000 + 210'000 = 420'000.
    const MFrameTime second{.start = 210'000, .stop = 210'000};
    corrector.CalcTime(nullptr, &first);
    EXPECT_EQ(corrector.CalcTime(nullptr, &second).next, 420'000);
}

}  // namespace
}  // namespace kx
