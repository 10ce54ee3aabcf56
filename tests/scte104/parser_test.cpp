#include "messages.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

constexpr auto kUnsupportedType = static_cast<HRESULT>(0x8007065E);

TEST(Parser, AnOperationIsReadWithinItsDataLength) {
    const Sample cases[] = {
        {0x0200, "01 02 03", ""},
        {0x0105, "01 02 03", "transmit_schedule_request_data{cancel=1}"},
        {0x0104, "01", "time_signal_request_data="},
        {0x0101, "01 00000002 00", "splice_request_data{splice_insert_type=1 splice_event_id=2}"},
        {0x010E, "01 00000002 0000", "schedule_definition_data{splice_schedule_command=1 splice_event_id=2}"},
        {0x010A, "FF 00000002 00", "insert_avail_descriptor_request_data{num_provider_avails=255 provider_avail=2}"},
        {0x0106, "01 0002 03 00", "component_mode_DPI_request_data{component{component_tag=1 component_preroll=2}}"},
        {0x0100, "0002 00 06 AA",
         "inject_section_data_request{SCTE35_command_length=2 SCTE35_protocol_version=0 SCTE35_command_type=6}"},
        {0x010C, "00000001", "proprietary_command_request_data{proprietary_id=1}"},
        {0x0108, "", "insert_descriptor_request_data="},
        {0x0108, "02 0A00 0B00 FF",
         "insert_descriptor_request_data{descriptor_count=2 descriptor_image=0a00 descriptor_image=0b00}"},
    };
    for (const Sample& sample : cases) {
        SCOPED_TRACE(Op(sample.id, sample.data));
        const Captured parsed = Parse(MultiplePayload({Op(sample.id, sample.data), Op(0x0300, "07")}));
        ASSERT_EQ(parsed.result, S_OK);
        const std::vector<XMLParse::XMLNodePtr> ops = parsed.message->GetNode(L"ops")->GetElements();
        ASSERT_EQ(ops.size(), 2U);
        EXPECT_EQ(OutlineOf(ops[0]->GetNode(L"data")), sample.outline);
        EXPECT_EQ(OutlineOf(ops[1]), "opID=768 data_length=1 data{delete_ControlWord_data{CW_index=7}}");
    }
}

TEST(Parser, AShortHeaderOrSingleOperationReadsAsZeros) {
    EXPECT_EQ(OutlineOf(Parse("08").message),
              "opID=0 messageSize=0 result=0 result_extension=0 protocol_version=0 AS_index=0 message_number=0 "
              "DPI_PID_index=0 data{general_response_data=}");
    EXPECT_EQ(OutlineOf(Parse(SinglePayload(0x0003, "00000001")).message->GetNode(L"data")),
              "alive_request_data{time{seconds=1 microseconds=0}}");
}

TEST(Parser, SaysWhyAPayloadIsNotTaken) {
    const std::pair<const char*, HRESULT> cases[] = {
        {"09 FFFF 000C 00 00 00 0000 00 00 00", S_OK},
        {"08 FFFF 000C 00 00 00 0000 00 00 00 FFFF", S_OK},
        {"0A FFFF 000C 00 00 00 0000 00 00 00", kUnsupportedType},
        {"08 FFFF 000C 00 00 00 0000 00 04 00", kUnsupportedType},
        {"08 FFFF 000D 00 00 00 0000 00 00 00", E_FAIL},
        {"08 FFFF 0011 00 00 00 0000 00 00 01 0105 0002 01", E_FAIL},
        {"080", E_FAIL},
        {"", E_FAIL},
    };
    for (const auto& [payload, result] : cases) EXPECT_EQ(Parse(payload).result, result) << payload;
    const XMLParse::XMLNodePtr message = XMLParse::CreateNode();
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08", 0x61, 0x07), message), E_FAIL);
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08", 0x41, 0x05), message), E_FAIL);
    EXPECT_EQ(SCTE104Parser::ParseData({}, message), E_INVALIDARG);
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08"), {}), E_INVALIDARG);
}

}  // namespace
}  // namespace kx::test
