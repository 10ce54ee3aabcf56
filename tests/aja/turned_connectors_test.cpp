#include <gtest/gtest.h>

#include "aja/turned_connectors.h"
#include "base/format.h"
#include "base/handle.h"

namespace kx {
namespace {

// The count that another process of the desktop left in the board's memory.
void Garble(const ChannelName& _board, NTV2Channel _connector, LONG64 _count) {
    const std::wstring name = Format(L"Kestrix.AJA2.Settling-%ws", _board.boardIdentifier);
    const CSmartHandle mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str()));
    ASSERT_TRUE(mapping);
    auto* const counts = static_cast<LONG64*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(counts, nullptr);
    counts[_connector] = _count;  // the count of interrupts, in the low half of each connector's entry
    UnmapViewOfFile(counts);
}

// However large a count another process wrote, a reader waits no longer than for a turn of its own.
TEST(TurnedConnectors, AGarbledCountSettlesAsATurnDoes) {
    const std::wstring board = Format(L"Turns %lu", GetCurrentProcessId());
    const ChannelName name{L"AJA " + board, board, 0, NTV2_CHANNEL1};
    const std::vector<NTV2Channel> turned{NTV2_CHANNEL2};
    NoteTurnToReceive(name, NTV2_CHANNEL2);
    int ownTurn = 0;
    for (; IsSettling(name, turned) && ownTurn < 1000; ++ownTurn) CountSettlingInterrupt(name, turned);
    ASSERT_GT(ownTurn, 0);
    ASSERT_LT(ownTurn, 1000);

    for (const LONG64 garbled : {LONG64{0x7FFFFFFF}, LONG64{0x0101010101010101}, LONG64{-1}}) {
        Garble(name, NTV2_CHANNEL2, garbled);
        int interrupts = 0;
        for (; IsSettling(name, turned) && interrupts <= ownTurn; ++interrupts) CountSettlingInterrupt(name, turned);
        EXPECT_LE(interrupts, ownTurn) << std::hex << garbled;
        EXPECT_FALSE(IsSettling(name, {NTV2_CHANNEL1})) << "another connector";
    }
}

// Two captures that read one connector each count their own channel's interrupts, and wait as long as one does.
TEST(TurnedConnectors, TwoReadersWaitAsLongAsOne) {
    const std::wstring board = Format(L"Readers %lu", GetCurrentProcessId());
    const ChannelName first{L"AJA " + board + L" Ch 3", board, 0, NTV2_CHANNEL3};
    const ChannelName second{L"AJA " + board + L" Ch 4", board, 0, NTV2_CHANNEL4};
    const std::vector<NTV2Channel> turned{NTV2_CHANNEL2};
    NoteTurnToReceive(first, NTV2_CHANNEL2);
    int alone = 0;
    for (; IsSettling(first, turned) && alone < 1000; ++alone) CountSettlingInterrupt(first, turned);

    NoteTurnToReceive(first, NTV2_CHANNEL2);
    int together = 0;
    for (; IsSettling(first, turned) && together < 1000; ++together) {
        CountSettlingInterrupt(first, turned);
        CountSettlingInterrupt(second, turned);
    }
    EXPECT_GE(together, alone - 1);
    EXPECT_GT(alone, 20);
}

}  // namespace
}  // namespace kx
