/*
 * Runs the channel list and the multi-format switch against simulated boards. Every test sets up
 * its own rig, and the listing tests compare names or their number through NamesOf.
 */
#include "aja/board_list.h"

#include <gtest/gtest.h>

#include <ntv2sim/rig.h>

#include "aja/board_modes.h"

namespace kx {
namespace {

using Names = std::vector<std::wstring>;

// The default node is created afresh at each call, so no device names carry over between calls.
Names NamesOf(Direction _direction, const XMLParse::XMLNodePtr& _root = XMLParse::CreateNode()) {
    Names names;
    for (const ListedChannel& channel : ListChannels(*_root, _direction)) names.push_back(channel.name.deviceName);
    return names;
}

TEST(BoardList, ChannelsAreThoseThatHaveBothAFrameStoreAndAConnector) {
    const std::tuple<NTV2DeviceID, size_t, size_t> cases[] = {
        {DEVICE_ID_CORVID88, 8, 8}, {DEVICE_ID_IO4KPLUS, 4, 4}, {DEVICE_ID_KONAHDMI, 4, 0}, {DEVICE_ID_CORVID1, 1, 1}};
    for (const auto& [model, inputs, outputs] : cases) {
        // A new rig for each model keeps the boards of earlier cases out of the counts.
        ntv2sim::Rig rig;
        rig.AddBoard(model);
        EXPECT_EQ(NamesOf(Direction::Capture).size(), inputs) << model;
        EXPECT_EQ(NamesOf(Direction::Playout).size(), outputs) << model;
    }
}

TEST(BoardList, NamesAreUniqueAndABoardThatIsNotReadyIsSkipped) {
    ntv2sim::Rig rig;
    EXPECT_EQ(NamesOf(Direction::Capture), Names{});
    rig.AddBoard(DEVICE_ID_CORVID88, "Asleep");
    rig.AddBoard(DEVICE_ID_CORVID1, "One");
    rig.AddBoard(DEVICE_ID_CORVID1, "One");
    rig.AddBoard(DEVICE_ID_KONALHEPLUS, "Two");
    rig.Change([](ntv2sim::BoardState& _state) { _state.ready = false; });
    const auto root = XMLParse::CreateNode();
    // This device already has the name of a listed channel, though in lower case. The expected
    // "(2)" shows that the comparison ignores case.
    root->AddNode(L"device")->SetAttribute(L"name", L"aja two ch 2");

    EXPECT_EQ(NamesOf(Direction::Playout, root), (Names{L"AJA One", L"AJA Two Ch 1", L"AJA Two Ch 2 (2)"}));
}

TEST(BoardModes, MultiFormatModeIsReportedAsTheBoardHasIt) {
    ntv2sim::Rig rig;
    rig.AddBoard(DEVICE_ID_CORVID88);
    CNTV2Card card(0);
    // Only the first call fails. It must answer false although true was asked for, and the second
    // shows that the mode can still be set.
    rig.FailOnce("SetMultiFormatMode");
    EXPECT_FALSE(ApplyMultiFormatMode(card, DEVICE_ID_CORVID88, true));
    EXPECT_TRUE(ApplyMultiFormatMode(card, DEVICE_ID_CORVID88, true));
    EXPECT_TRUE(rig.State().multiFormat);
}

}  // namespace
}  // namespace kx
