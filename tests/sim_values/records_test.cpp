/*
 * Checks value records that carry timecode and memory: conversion between times, register words
 * and text, the set of timecode slots in a transfer, and the ownership of a buffer's bytes. Each
 * test builds its records locally, so nothing is shared between them. Within the transfer and
 * buffer tests the order matters, because each step is judged against what the one before it left.
 */
#include <gtest/gtest.h>

#include <ntv2rp188.h>
#include <ntv2utils.h>

namespace {

// Without the binary groups.
constexpr ULWord kTimeBits = 0x0F0F0F0F;

// Each byte holds one decimal digit in its low half. 23:45:56:24 gives frames 4 and 2, then
// seconds 6 and 5 in the low word, from the lowest byte up. Above 30 fps the frame number is
// halved and an odd one sets a flag: 59 is stored as 29, and with the drop-frame bit its tens
// digit 2 becomes 6. The odd flag turns the 5 of the seconds into D, but at 50 fps it sits in the
// hours, turning 2 into A.
TEST(Timecode, RegistersHoldTheDigitsAndFlagsOfSmpte12) {
    const struct {
        TimecodeFormat format;
        ULWord frames;
        const char* text;
        ULWord low;
        ULWord high;
    } cases[] = {
        {kTCFormat25fps, 24, "23:45:56:24", 0x05060204, 0x02030405},
        {kTCFormat30fpsDF, 29, "23:45:56;29", 0x05060609, 0x02030405},
        {kTCFormat50fps, 49, "23:45:56:49", 0x05060204, 0x0A030405},
        {kTCFormat60fps, 58, "23:45:56:58", 0x05060209, 0x02030405},
        {kTCFormat60fpsDF, 59, "23:45:56;59", 0x0D060609, 0x02030405},
    };
    for (const auto& [format, frames, text, low, high] : cases) {
        NTV2_RP188 registers;
        ASSERT_TRUE(CRP188(frames, 56, 45, 23, format).GetRP188Reg(registers));
        EXPECT_EQ(registers.fLo & kTimeBits, low) << text;
        EXPECT_EQ(registers.fHi & kTimeBits, high) << text;
        // The way back starts from the literal words, so an error in the encoding cannot cancel
        // itself out.
        EXPECT_STREQ(CRP188(NTV2_RP188(0, low, high), format).GetRP188CString(), text);
    }
}

TEST(Timecode, ImpossibleTimesMoveOnToTheNextPossibleOne) {
    EXPECT_STREQ(CRP188(25, 59, 59, 23, kTCFormat25fps).GetRP188CString(), "00:00:00:00");
    // Drop-frame counting skips the first numbers of a minute, 0 and 1 at 30 fps and 0 to 3 at 60
    // fps, except in each tenth minute.
    EXPECT_STREQ(CRP188(0, 0, 1, 0, kTCFormat30fpsDF).GetRP188CString(), "00:01:00;02");
    EXPECT_STREQ(CRP188(3, 0, 1, 0, kTCFormat60fpsDF).GetRP188CString(), "00:01:00;04");
    EXPECT_STREQ(CRP188(0, 0, 10, 0, kTCFormat30fpsDF).GetRP188CString(), "00:10:00;00");

    ULWord frames = 0;
    EXPECT_FALSE(CRP188(NTV2_RP188()).GetRP188Frms(frames));
}

TEST(Transfer, NamingSomeTimecodeSlotsInvalidatesTheOthers) {
    AUTOCIRCULATE_TRANSFER transfer;
    const auto validSlots = [&] {
        const auto* slots = static_cast<const NTV2_RP188*>(transfer.acOutputTimeCodes.GetHostPointer());
        return std::count_if(slots, slots + NTV2_MAX_NUM_TIMECODE_INDEXES, std::mem_fn(&NTV2_RP188::IsValid));
    };
    const NTV2_RP188 timecode(0, 1, 2);
    EXPECT_EQ(validSlots(), 0);
    transfer.SetAllOutputTimeCodes(timecode);
    EXPECT_EQ(validSlots(), 27);
    // The 27 slots just filled make this telling: the eight that are no longer named must be
    // cleared, not merely left alone.
    transfer.SetAllOutputTimeCodes(timecode, false);
    EXPECT_EQ(validSlots(), 19);
    transfer.SetOutputTimeCodes({{NTV2ChannelToTimecodeIndex(NTV2_CHANNEL5), timecode}});
    EXPECT_EQ(validSlots(), 1);
    EXPECT_FALSE(transfer.SetOutputTimeCode(timecode, NTV2_TCINDEX_INVALID));
}

TEST(Buffer, PointsAtTheCallersBytesButACopyOwnsItsOwn) {
    UByte bytes[6] = {1, 2, 3, 4, 5, 6};
    NTV2Buffer lent(bytes, sizeof bytes);
    const NTV2Buffer copy(lent);
    // Fill writes whole 32-bit values, and six bytes have room for one, so bytes 5 and 6 stay.
    lent.Fill(ULWord{0});
    EXPECT_EQ(std::vector(bytes, bytes + 6), (std::vector<UByte>{0, 0, 0, 0, 5, 6}));
    EXPECT_EQ(*static_cast<const UByte*>(copy.GetHostPointer()), 1);

    // A null pointer with a size is refused, and the buffer also lets go of the bytes it pointed
    // at.
    EXPECT_FALSE(lent.Set(nullptr, 4));
    EXPECT_TRUE(lent.IsNULL());
}

}  // namespace
