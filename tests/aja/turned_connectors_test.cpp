#include <gtest/gtest.h>

#include "aja/turned_connectors.h"
#include "base/format.h"
#include "base/handle.h"

namespace kx {
namespace {

// The count that another process of the desktop left in the board's memory.
void Garble(const ChannelName& _board, NTV2Channel _connector, LONG _count) {
    const std::wstring name = Format(L"Kestrix.AJA2.Settling-%ws", _board.boardIdentifier);
    const CSmartHandle mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, name.c_str()));
    ASSERT_TRUE(mapping);
    auto* const counts = static_cast<LONG*>(MapViewOfFile(mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(counts, nullptr);
    counts[_connector] = _count;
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

    for (const LONG garbled : {LONG{0x7FFFFFFF}, LONG{0x01010101}, LONG{-1}}) {
        Garble(name, NTV2_CHANNEL2, garbled);
        int interrupts = 0;
        for (; IsSettling(name, turned) && interrupts <= ownTurn; ++interrupts) CountSettlingInterrupt(name, turned);
        EXPECT_LE(interrupts, ownTurn) << std::hex << garbled;
        EXPECT_FALSE(IsSettling(name, {NTV2_CHANNEL1})) << "another connector";
    }
}

}  // namespace
}  // namespace kx
