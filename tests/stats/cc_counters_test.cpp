/*
 * Checks the texts that the caption and ancillary counters leave on a statistics node. Each call
 * of the fixture's helper makes a new frame with the given texts and numbers and counts it on the
 * same node. The totals therefore grow from call to call within a test, and the order of the calls
 * decides the expected text.
 */
#include "stats/cc_counters.h"

#include "support/sim_runtime.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

class CcCounters : public testing::Test {
protected:
    void Count(std::initializer_list<std::pair<std::wstring, const wchar_t*>> _texts,
               std::initializer_list<const wchar_t*> _numbers = {}) {
        const test::Frame frame = m_runtime.MakeFrame();
        for (const auto& [name, text] : _texts) test::SetText(frame, name.c_str(), text);
        for (const wchar_t* name : _numbers) test::SetNumber(frame, name, 1);
        CC_COUNTERS::CountFrame(frame.Get(), *m_node);
    }
    std::wstring Text(const wchar_t* _key) { return m_node->GetAttribute<std::wstring>(_key, L"<absent>"); }

    test::SimRuntime m_runtime;
    XMLParse::XMLNodePtr m_node = XMLParse::CreateNode(L"stat");
};

TEST_F(CcCounters, CountsFramesByTheItemsTheyCarry) {
    Count({{L"C708", L"a caption is never a text"}});
    EXPECT_EQ(Text(L"cc_counters"), L"-");

    Count({}, {L"C608", L"GA94"});
    Count({});
    EXPECT_EQ(Text(L"cc_counters"), L"C608:1 C708:0 ATSC(C708):1 SCTE-104:0 SCTE-35:0");

    // SCTE-35 is on this frame both as text and as number but adds only one; the number alone on
    // the next frame makes it two.
    Count({{L"SCTE-104", L"<SCTE104/>"}, {L"SCTE-35", L"cue"}}, {L"C608", L"C708", L"SCTE-35"});
    Count({}, {L"SCTE-35"});
    EXPECT_EQ(Text(L"cc_counters"), L"C608:2 C708:1 ATSC(C708):1 SCTE-104:1 SCTE-35:2");
    EXPECT_EQ(Text(L"cc_counters.anc"), L"<absent>");
}

TEST_F(CcCounters, CountsPacketsByLineInOrderOfFirstAppearance) {
    Count({{L"ANC.Line.9", L"<packet/><anc><PACKET><packet/></PACKET></anc>"},
           {L"ANC.Line.49", L"<packet/>"},
           {L"ANC.Line.50", L"<packet/>"},
           {L"ANC.Line.10", L"no packet"}});
    Count({{L"ANC.Line.49", L"<packet/><packet/>"}, {L"ANC.Line.1", L"<packet/>"}});

    EXPECT_EQ(Text(L"cc_counters.anc"), L"ANC.Line.9:3 ANC.Line.49:3 ANC.Line.1:1 ");

    // The groups that fit into 511 characters, each whole.
    for (int line = 1; line <= 49; ++line) Count({{L"ANC.Line." + std::to_wstring(line), L"<packet/>"}});
    std::wstring all = L"ANC.Line.9:4 ANC.Line.49:4 ANC.Line.1:2 ";
    for (int line = 2; line <= 48; ++line) {
        if (line != 9) all += L"ANC.Line." + std::to_wstring(line) + L":1 ";
    }
    EXPECT_EQ(Text(L"cc_counters.anc"), all.substr(0, all.rfind(L' ', 510) + 1));
}

}  // namespace
}  // namespace kx
