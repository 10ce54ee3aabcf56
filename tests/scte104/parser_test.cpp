/*
 * Parses payloads written by hand and compares the elements or the result with what is expected.
 * The first test puts one operation in front of a known second one, so that it shows both how the
 * data is presented and where the parser took it to end. The second test goes through headers,
 * sizes and arguments that are taken or refused, and tells a form that is not supported from a
 * payload that is broken.
 */
#include "messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kx::test {
namespace {

// The literal is unsigned, and the cast turns it into the negative HRESULT that a failure is.
constexpr auto kUnsupportedType = static_cast<HRESULT>(0x8007065E);

// The elements of what follows "data" in an outline.
std::string DataOf(const XMLParse::XMLNodePtr& _op) {
    // The earlier of the two finds wins, since npos is the largest value, and the 1 skips the
    // blank. From "opID=261 data_length=1 data{...}" this leaves "data{...}"; the blank in the
    // search keeps longer names that end in data from matching.
    const std::string outline = OutlineOf(_op);
    return outline.substr(std::min(outline.find(" data="), outline.find(" data{")) + 1);
}

// Fields are shown only when they describe the data exactly, which they also do of data that ends after any field but
// the first. Any other data is shown as hexadecimal text, so that the operation plays out as it came.
TEST(Parser, AnOperationIsReadWithinItsDataLength) {
    // For 0x0101, 01 00000002 ends after splice_event_id and keeps its fields, while one more byte
    // is half of unique_program_id and turns everything into hexadecimal text. Bytes left over do
    // the same, as in 0x0105 with 01 02 03. A descriptor_count of 2 without descriptors is
    // hexadecimal too, but a segmentation_upid_length of 2 at the end of the data is shown as a
    // field.
    const Sample cases[] = {
        {0x0200, "01 02 03", "data=010203"},
        {0x0105, "01 02 03", "data=010203"},
        {0x0105, "01", "data{transmit_schedule_request_data{cancel=1}}"},
        {0x0104, "01", "data=01"},
        {0x0104, "", "data="},
        {0x0101, "01 00000002 00", "data=010000000200"},
        {0x010E, "01 00000002 0000", "data=01000000020000"},
        {0x010A, "FF 00000002 00", "data=ff0000000200"},
        {0x0106, "01 0002 03 00", "data=0100020300"},
        {0x0106, "", "data{component_mode_DPI_request_data=}"},
        {0x0100, "0002 00 06 AA", "data=00020006aa"},
        {0x010C, "00000001", "data{proprietary_command_request_data{proprietary_id=1}}"},
        {0x0101, "01 00000002", "data{splice_request_data{splice_insert_type=1 splice_event_id=2}}"},
        {0x0109, "0A", "data{insert_DTMF_descriptor_request_data{pre-roll=10}}"},
        {0x010B, "00000001 00 0002 03 02",
         "data{insert_segmentation_descriptor_request_data{segmentation_event_id=1 "
         "segmentation_event_cancel_indicator=0 "
         "duration=2 segmentation_upid_type=3 segmentation_upid_length=2}}"},
        {0x010B, "00000001 00 0002 03 00 30 01 02",
         "data{insert_segmentation_descriptor_request_data{segmentation_event_id=1 "
         "segmentation_event_cancel_indicator=0 "
         "duration=2 segmentation_upid_type=3 segmentation_upid_length=0 segmentation_upid= segmentation_type_id=48 "
         "segment_num=1 segments_expected=2}}"},
        {0x0108, "", "data="},
        {0x0108, "02 0A00 0B00 FF", "data=020a000b00ff"},
        {0x0108, "02", "data=02"},
        {0x0102, "00", "data=00"},
    };
    for (const Sample& sample : cases) {
        SCOPED_TRACE(Op(sample.id, sample.data));
        const Captured parsed = Parse(MultiplePayload({Op(sample.id, sample.data), Op(0x0300, "07")}));
        ASSERT_EQ(parsed.result, S_OK);
        const std::vector<XMLParse::XMLNodePtr> ops = parsed.message->GetNode(L"ops")->GetElements();
        ASSERT_EQ(ops.size(), 2U);
        EXPECT_EQ(DataOf(ops[0]), sample.outline);
        // Holds only if the first operation was left exactly at its data_length, however its data
        // was shown.
        EXPECT_EQ(OutlineOf(ops[1]), "opID=768 data_length=1 data{delete_ControlWord_data{CW_index=7}}");
    }
    // Four bytes where the operation has eight, an id without fields, and an operation without
    // data.
    EXPECT_EQ(DataOf(Parse(SinglePayload(0x0003, "00000001")).message), "data=00000001");
    EXPECT_EQ(DataOf(Parse(SinglePayload(0x8000, "01")).message), "data=01");
    EXPECT_EQ(DataOf(Parse(SinglePayload(0x0001, "")).message), "data{init_request_data=}");
}

TEST(Parser, SaysWhyAPayloadIsNotTaken) {
    // messageSize counts the bytes after the first, 12 for an empty multiple message. Bytes beyond
    // it are ignored, but a size larger than the payload, or one that the operations do not fill
    // exactly, is refused.
    const std::pair<const char*, HRESULT> cases[] = {
        {"09 FFFF 000C 00 00 00 0000 00 00 00", S_OK},
        {"08 FFFF 000C 00 00 00 0000 00 00 00 FFFF", S_OK},
        {"0A FFFF 000C 00 00 00 0000 00 00 00", kUnsupportedType},
        {"08 FFFF 000C 00 00 00 0000 00 04 00", kUnsupportedType},
        {"08 FFFF 000D 00 00 00 0000 00 00 00", E_FAIL},
        {"08 FFFF 0011 00 00 00 0000 00 00 01 0105 0002 01", E_FAIL},
        // A size that does not agree with the operations would not be sent as it came.
        {"08 FFFF 0011 00 00 00 0000 00 00 01 0105 0001 01", S_OK},
        {"08 FFFF 0011 00 00 00 0000 00 00 01 0105 0000 01", E_FAIL},
        {"08 FFFF 0010 00 00 00 0000 00 00 01 0105 0001 01", E_FAIL},
        {"08 FFFF 000B 00 00 00 0000 00 00 00", E_FAIL},
        {"08 0007 000E 0000 0000 00 00 00 0000 01", S_OK},
        {"08 0007 000E 0000 0000 00 00 00 0000", E_FAIL},
        {"08 0007 000C 0000 0000 00 00 00 0000", E_FAIL},
        {"08", E_FAIL},
        {"080", E_FAIL},
        {"", E_FAIL},
    };
    for (const auto& [payload, result] : cases) EXPECT_EQ(Parse(payload).result, result) << payload;
    const XMLParse::XMLNodePtr message = XMLParse::CreateNode();
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08", 0x61, 0x07), message), E_FAIL);
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08", 0x41, 0x05), message), E_FAIL);
    EXPECT_EQ(SCTE104Parser::ParseData({}, message), E_INVALIDARG);
    // The missing message is reported before the payload is judged, as 08 alone would give E_FAIL.
    EXPECT_EQ(SCTE104Parser::ParseData(PacketOf("08"), {}), E_INVALIDARG);
}

}  // namespace
}  // namespace kx::test
