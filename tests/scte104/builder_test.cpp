#include "messages.h"

#include <gtest/gtest.h>

namespace kx::test {
namespace {

const std::string kCancel = "op{opID=0x0105 data{transmit_schedule_request_data{cancel=1}}}";
const std::string kCancelBytes = Op(0x0105, "01");

std::string OpOutline(unsigned _id, const std::string& _data, const std::string& _length = "99") {
    return "op{opID=" + std::to_string(_id) + " data_length=" + _length + " data{" + _data + "}}";
}

std::string Repeated(const std::string& _text, size_t _count) {
    std::string repeated;
    while (_count-- > 0) repeated += _text;
    return repeated;
}

// Only the number of children counts, so any name will do for the fields that are 0.
std::string Segmentation(const std::string& _length, const std::string& _upid, size_t _children = 15) {
    return "insert_segmentation_descriptor_request_data{segmentation_upid_length=" + _length +
           " segmentation_upid=" + _upid + Repeated(" other=", _children - 2) + "}";
}

struct Case {
    unsigned id;
    std::string outline;
    std::string data = {};
    std::string length = "99";
};

TEST(Builder, WritesWhatAHostDescribesAndCountsWhatItWrote) {
    const std::string beforeUpid = Repeated("00", 8);
    const std::string afterUpid = Repeated("00", 9);
    const Case cases[] = {
        {0x0101,
         "splice_request_data{splice_event_id=0x10 unique_program_id=-1 pre_roll_time=2.5 break_duration=2K "
         "avail_num=300 avails_expected=none auto_return_flag= other=1}",
         "00 00000010 FFFF 0003 07D0 2C 00 00"},
        {0x0102, "splice_null_request_data=", ""},
        {0x0103, "start_schedule_download_request_data{num_provider_avails=1T provider_avail_id=5}", "01 00000005"},
        {0x010A, "insert_avail_descriptor_request_data{num_provider_avails=1 provider_avail_id=5 provider_avail_id=6}",
         "01 00000005"},
        {0x010A, "insert_avail_descriptor_request_data{num_provider_avails=-1 provider_avail_id=5}", "00"},
        {0x0106,
         "component_mode_DPI_request_data{component_tag=1 component_tag=3 component_preroll=2 component_preroll=4}",
         "01 0002 03 0004"},
        {0x0100,
         "inject_section_data_request{SCTE35_command_length=2 SCTE35_protocol_version=0 SCTE35_command_type=6 "
         "SCTE35_command_contents=ABC}",
         "0002 00 06 0ABC"},
        {0x0108,
         "insert_descriptor_request_data{descriptor_count=4 descriptor_image=ABC descriptor_image= "
         "descriptor_image=0b00}",
         "02 0ABC 0B00"},
        {0x0109, "insert_DTMF_descriptor_request_data{pre-roll=10 dtmf_length=3 DTMF_char=1 DTMF_char= DTMF_char=23}",
         "0A 02 31 32"},
        {0x010B, Segmentation("4", "AB"), beforeUpid + "04 41420000" + afterUpid},
        {0x010B, Segmentation("2", "12GH"), beforeUpid + "02 3132" + afterUpid},
        {0x010B, Segmentation("2", "12aB", 17), beforeUpid + "02 12AB" + afterUpid + "00 00"},
        // Without the last fields, as older editions have it, when the stated size agrees.
        {0x010B, Segmentation("0", "", 14), beforeUpid + "00" + Repeated("00", 8), "17"},
        {0x010B, Segmentation("0", "", 9), beforeUpid + "00" + Repeated("00", 3), "12"},
        {0x010B, Segmentation("0", "", 9), beforeUpid + "00" + Repeated("00", 3), ""},
        {0x0101, "splice_request_data{splice_insert_type=1 splice_event_id=2}", "01 00000002", "5"},
        // Cut after a field, as capture shows it: the fields after it are not written.
        {0x010C, "proprietary_command_request_data{proprietary_id=1}", "00000001", "4"},
        {0x010C, "proprietary_command_request_data{proprietary_id=1}", "00000001 00", "3"},
        {0x0109, "insert_DTMF_descriptor_request_data{pre-roll=10}", "0A", "1"},
        {0x0109, "insert_DTMF_descriptor_request_data{pre-roll=10}", "0A 00", ""},
        {0x010C, "proprietary_command_request_data{proprietary_data=G11G}", "00000000 00 F10F"},
        {0x010D,
         "schedule_component_mode_request_data{component_tag=1 time{seconds= microseconds=5} component_tag=2 "
         "time{microseconds=5 seconds=7}}",
         "01 00000005 02 00000007"},
        {0x0110, "insert_time_descriptor{TAI_seconds=1 TAI_ns=2 UTC_offset=3}", "000000000001 00000002 0003"},
        {0x0301, "update_ControlWord_data{CW_index=1 CW_A=0xFEDCBA9876543211 CW_B=-1 CW_C=2K}",
         "01 FEDCBA9876543211 FFFFFFFFFFFFFFFF 00000000000007D0"},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(BuildMultiple("ops{" + OpOutline(one.id, one.outline, one.length) + "}").payload,
                  MultiplePayload({Op(one.id, one.data)}))
            << one.outline;
    }
}

TEST(Builder, ARefusedOperationIsLeftOutWhole) {
    const Case cases[] = {
        {0x0200, ""},
        {0x0102, ""},
        {0x0101, "time_signal_request_data{pre-roll_time=1}"},
        {0x0101, "splice_request_data{" + Repeated("avail_num=1 ", 7) + "}"},
        {0x010B, Segmentation("0", "", 14)},
        {0x010B, Segmentation("0", "", 19)},
        {0x010B, Segmentation("-1", "")},
        {0x0100, "inject_section_data_request{SCTE35_command_length=2 a= b= SCTE35_command_contents=ABCDEF}"},
        {0x0106, "component_mode_DPI_request_data{component_tag=1 component_preroll=2 component_tag=3}"},
        {0x0106, "component_mode_DPI_request_data{component_tag=1 component_preroll=2 other=3}"},
        {0x010D, "schedule_component_mode_request_data{component_tag=1 component_tag=2}"},
        {0x0111, "insert_audio_descriptor="},
        {0x0111, "insert_audio_descriptor{audio_count=1 component_tag=1 ISO_code=2}"},
        {0x0301, "update_ControlWord_data{CW_index=1 CW_A=18446744073709551616 CW_B=0 CW_C=0}"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.outline);
        const std::string op = OpOutline(one.id, one.outline);
        EXPECT_EQ(BuildMultiple("ops{" + std::string(kCancel).append(op).append(kCancel) + "}").payload,
                  MultiplePayload({kCancelBytes, kCancelBytes}));
        EXPECT_EQ(BuildMultiple("ops{" + op + "}").result, E_FAIL);
    }
}

TEST(Builder, TheHeaderDescribesTheOperationsThatAreWritten) {
    const std::string two = "ops{note=x " + kCancel + "op{opID=0x0100 data=FC3}}";
    const std::string both = MultiplePayload({kCancelBytes, Op(0x0100, "0FC3")});
    const std::pair<std::string, std::string> cases[] = {
        {"messageSize=5 " + two, both},
        {"num_ops=1e30 " + two, both},
        {"num_ops=-1 " + two, both},
        {"num_ops=1.9 " + two, MultiplePayload({kCancelBytes})},
        {"ops{op{data=AA} op{opID=0x0200} op{opID=0x0200 data=} " + kCancel + "}", MultiplePayload({kCancelBytes})},
        {"", MultiplePayload({})},
        {"timestamp{time_type=7 hours=1}", MultiplePayload({})},
        {"timestamp{time_type=3.9 GPI_edge=1}", "08 FFFF 000E 00 00 00 0000 00 03 00 01 00"},
    };
    for (const auto& [outline, payload] : cases) {
        EXPECT_EQ(BuildMultiple(outline).payload, WithoutBlanks(payload)) << outline;
    }
}

TEST(Builder, WritesSingleOperationsFromRawPartialOrNoData) {
    const std::string service = "injector_IP_address=1 injector_socket_number=2 service_name= ";
    const std::string serviceBytes = "00000001 0002" + Repeated("00", 32) + "00";
    const std::pair<std::string, std::string> cases[] = {
        {"opID=16 data=ABC", SinglePayload(0x0010, "0ABC")},
        {"opID=5 data=", SinglePayload(0x0005, "")},
        {"opID=1 data=", SinglePayload(0x0001, "")},
        {"opID=3 data{alive_request_data=}", SinglePayload(0x0003, "00000000 00000000")},
        // The first service's list is switched off, and must not become the second's.
        {"opID=11 data{provisioning_request_data{service_count=9 " + service +
             "component_mode=0 injector_component_list{video_component_tag=7} " + service +
             "component_mode=1 injector_component_list{video_component_tag=8 number_of_data_component_tags=3}}}",
         SinglePayload(0x000B, "02" + serviceBytes + "00" + serviceBytes + "01 08 00 00")},
    };
    for (const auto& [outline, payload] : cases) EXPECT_EQ(BuildSingle(outline).payload, payload) << outline;
}

TEST(Builder, APayloadOfMoreThan255BytesIsRefusedNotCut) {
    const auto raw = [](size_t _bytes) { return "op{opID=0xC000 data=" + Repeated("5A", _bytes) + "}"; };
    const std::string longest = MultiplePayload({Op(0xC000, Repeated("5A", 238))});
    ASSERT_EQ(longest.size(), 2U * 255);
    EXPECT_EQ(BuildMultiple("ops{" + raw(238) + "}").payload, longest);
    EXPECT_EQ(BuildMultiple("ops{" + raw(238) + OpOutline(0x0200, "") + "}").payload, longest);
    EXPECT_EQ(BuildSingle("opID=1 data=" + Repeated("5A", 241)).payload, SinglePayload(1, Repeated("5A", 241)));

    const std::string avails = OpOutline(0x010A, "insert_avail_descriptor_request_data{num_provider_avails=256" +
                                                     Repeated(" provider_avail=1", 256) + "}");
    for (const std::string& ops : {raw(239), kCancel + raw(65536), Repeated(kCancel, 257),
                                   kCancel + OpOutline(0x010B, Segmentation("9T", "A")), kCancel + avails}) {
        EXPECT_EQ(BuildMultiple("ops{" + ops + "}").result, E_FAIL) << ops.substr(0, 200);
    }
    EXPECT_EQ(BuildSingle("opID=1 data=" + Repeated("5A", 242)).result, E_FAIL);
}

TEST(Builder, ThePacketGetsItsIdentifiersAndLine) {
    const std::wstring messages = XmlOf("multiple_operation_message= single_operation_message{opID=1 data=}");
    for (const auto& [start, line] : {std::pair(L"<SCTE104>", 12), std::pair(L"<SCTE104 line='10'>", 10)}) {
        const Built built = Build(start + messages + L"</SCTE104>");
        EXPECT_EQ(built.result, S_OK);
        EXPECT_EQ(built.payload, SinglePayload(1, ""));
        EXPECT_EQ(built.packet->GetAttribute<int>(L"DID"), 0x41);
        EXPECT_EQ(built.packet->GetAttribute<int>(L"SDID"), 0x07);
        EXPECT_EQ(built.packet->GetAttribute<int>(L"line"), line);
    }
}

TEST(Builder, WithoutAMessageToSendTheNodeStaysUntouched) {
    const std::pair<Built, HRESULT> cases[] = {
        {Build(L""), S_FALSE},
        {Build(L"<SCTE104/>"), S_FALSE},
        {Build(L"<multiple_operation_message/>"), E_INVALIDARG},
        {BuildSingle("opID=1"), E_FAIL},
        {BuildSingle("opID=7 data="), E_FAIL},
        {BuildSingle("opID=5 data{unknown{field=1}}"), E_FAIL},
        {BuildSingle("opID=0x8000 messageSize=14 data="), E_FAIL},
        {BuildMultiple("num_ops=1 ops="), E_FAIL},
        {BuildMultiple("num_ops=0 ops{" + kCancel + "}"), E_FAIL},
        {BuildMultiple("ops{" + kCancel + "op{opID=0x0101}}"), E_FAIL},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(&one - cases);
        EXPECT_EQ(one.first.result, one.second);
        EXPECT_EQ(one.first.packet->GetXML(), L"<SCTE-104/>");
    }
    EXPECT_EQ(SCTE104Parser::Str2ANC(L"<SCTE104/>", {}), S_FALSE);
}

}  // namespace
}  // namespace kx::test
