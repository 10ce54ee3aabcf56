#include <gtest/gtest.h>

#include "messages.h"
#include "support/open_log.h"

namespace kx::test {
namespace {

TEST(Log, WhatIsNotSentOrNotReadIsReported) {
    const OpenLog log;
    BuildMultiple("ops{op{opID=0x0200 data=} op{opID=0x0101 data{splice_request_data=}} op{opID=1 data=AB}}");
    BuildSingle("opID=1 data=" + std::string(500, 'A'));
    Build(L"<SCTE104/>");
    Parse("08 FFFF 000D 00 00 00 0000 00 00 00");
    Parse("08 FFFF 0011 00 00 00 0000 00 00 01 0105 0002 01");

    const std::pair<const char*, int> expected[] = {
        {"left out. nOpID:512", 3},
        {"left out. nOpID:257", 3},
        {"nOpID:1 Data:AB", 0},
        {"at most 255 bytes", 3},
        {"XML2SingleOpMessage incorrect.", 3},
        {"Not valid struct", 3},
        {"Bad SCTE-104 message size. Actual: 12, Expected: 13", 4},
        {"Bad SCTE-104 request size: 2", 4},
    };
    for (const auto& [text, level] : expected) {
        const std::vector<LogLine> lines = log.Lines(text);
        ASSERT_EQ(lines.size(), 1U) << text << "\n" << log.Text();
        EXPECT_EQ(lines[0].level, level) << text;
    }
}

TEST(Log, ControlWordsAreNeverShown) {
    const OpenLog log;
    const std::string data = "07 5EC2E75EC2E75EC2 5EC2E75EC2E75EC2 5EC2E75EC2E75EC2";
    const std::string payload = MultiplePayload({Op(0x0301, data)});

    for (const char* id : {"0x0301", "0x10301"}) {
        BuildMultiple("ops{op{opID=" + std::string(id) + " data=" + WithoutBlanks(data) + "}}");
    }
    BuildSingle("opID=0xFFFF data=" + Op(0x0301, data));
    Parse(payload + "0");
    SCTE104Parser::ParseData(PacketOf(payload, 0x41, 0x08), XMLParse::CreateNode());

    EXPECT_EQ(log.Count("Data:(25 bytes)"), 2U) << log.Text();
    EXPECT_EQ(log.Count("Bad SCTE-104 VANC packet"), 2U);
    EXPECT_FALSE(log.Contains("5EC2E7")) << log.Text();
}

TEST(Log, OnlyTheCuesOfALineAreHiddenAndOnlyInTheLog) {
    const XMLParse::XMLNodePtr line = XMLParse::CreateNode(L"ANC.Line.9");
    PacketOf("0A5EC2E7")->CopyInto(*line->AddNode(L"packet"), false);
    PacketOf("9669", 0x61, 0x01)->CopyInto(*line->AddNode(L"packet"), false);

    std::wstring expected = line->GetXML();
    const std::wstring shown = SCTE104Parser::XMLForLog(line);
    EXPECT_EQ(line->GetXML(), expected);
    EXPECT_EQ(shown, expected.replace(expected.find(L"0A5EC2E7"), 8, L"(4 bytes)"));
}

}  // namespace
}  // namespace kx::test
