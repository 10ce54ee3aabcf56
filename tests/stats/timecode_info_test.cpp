/*
 * Compares the text made from a timecode with a table of flags and counts, and with the text for a
 * null pointer.
 */
#include "stats/timecode_info.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(TimecodeInfo, NamesRateSourceAndCount) {
    // The number in brackets counts frames: 36'000 s * 25 + 5 = 900005. Drop-frame skips two
    // numbers in the first minute, so 1800 + 2 - 2 = 1800. With fields it counts those: 50 + 1 =
    // 51.
    const std::pair<MTimecode, const wchar_t*> cases[] = {
        {{10, 0, 0, 5, kTimecodeBase25 | kTimecodeFromSource | kTimecodeUserBits, 0x12345678},
         L"10:00:00:05 (900005) 25NDF SRC UserBits:0x12345678"},
        {{0, 1, 0, 2, kTimecodeBase30 | kTimecodeDropFrame | kTimecodeFromUser, 1800},
         L"00:01:00;02 (1800) 30DF USER "},
        {{0, 0, 1, 0, kTimecodeBase24 | kTimecodeFromTime, 7}, L"00:00:01:00 (24) 24NDF TIME ExtCnt:7"},
        {{0, 0, 1, 0, kTimecodeBase25 | kTimecodeField | kTimecodeSecondField | kTimecodeFromSyncTime, 51},
         L"00:00:01:00.1 (51) 50NDF SYNC-TIME "},
        {{}, L"00:00:00:00 (0) NDF "},
        {{.flags = kTimecodeInvalid}, L"no"},
    };
    for (const auto& [timecode, text] : cases) EXPECT_EQ(TimecodeInfo2Str(&timecode), text);
    EXPECT_EQ(TimecodeInfo2Str(nullptr), L"NULL");
}

}  // namespace
}  // namespace kx
