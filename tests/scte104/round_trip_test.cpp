/*
 * Takes payloads through Parse, the text a host would send and Build, and expects the bytes that
 * went in. Most tests get the text from Wrapped in both layouts; one writes it by hand with
 * unescaped characters, and the last takes it from the examples in the document. Where the
 * elements are known, they are compared as well, because a wrong name used alike in both
 * directions would still give the right bytes.
 */
#include "messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace kx::test {
namespace {

// Only the payload is compared: a build that fails leaves it empty, which differs from any
// captured one. The expected text may be written with blanks, so they are taken out first.
void ExpectPlaysOutAsCaptured(const Captured& _parsed, const std::string& _payload) {
    for (const XMLParse::Layout layout : {XMLParse::Layout::Plain, XMLParse::Layout::Markup}) {
        EXPECT_EQ(Build(Wrapped(_parsed.message, layout)).payload, WithoutBlanks(_payload));
    }
}

TEST(RoundTrip, EverySingleOperationIsShownByNameAndPlaysOutTheSame) {
    for (const Sample& sample : SingleSamples()) {
        SCOPED_TRACE(sample.outline);
        const std::string payload = SinglePayload(sample.id, sample.data);
        const Captured parsed = Parse(payload);
        ASSERT_EQ(parsed.result, S_OK);
        // The outline is of the children of data, so it starts with the element named after the
        // operation.
        EXPECT_EQ(OutlineOf(parsed.message->GetNode(L"data")), sample.outline);
        ExpectPlaysOutAsCaptured(parsed, payload);
    }
}

TEST(RoundTrip, EveryMultipleOperationIsShownByNameAndPlaysOutTheSame) {
    for (const Sample& sample : MultipleSamples()) {
        SCOPED_TRACE(sample.outline);
        // The second operation shows where the first was taken to end.
        const std::string payload = MultiplePayload({Op(sample.id, sample.data), Op(0x010F, "0123")});
        const Captured parsed = Parse(payload);
        ASSERT_EQ(parsed.result, S_OK);
        // Two elements match this path, and the first is the one taken.
        EXPECT_EQ(OutlineOf(parsed.message->GetNode(L"ops::op::data")), sample.outline);
        ExpectPlaysOutAsCaptured(parsed, payload);
    }
}

TEST(RoundTrip, HeadersAndTimestampsKeepEveryField) {
    // The fields that both kinds of message share. They are numbered in turn, so that two that
    // changed places would show. The blanks at both ends join it to what stands before and after.
    const std::string common = " protocol_version=1 AS_index=2 message_number=3 DPI_PID_index=4 ";
    const std::string multiple = common + "SCTE35_protocol_version=5 timestamp{time_type=";
    // messageSize grows with the timestamp: 12 without one, and 6, 4 or 2 more for time_type 1, 2
    // and 3, which gives 18, 16 and 14. The single message has 13 with empty data, and its result
    // is shown in hexadecimal.
    const std::pair<std::string, std::string> cases[] = {
        {"08 0005 000D FFFF 0005 01 02 03 0004",
         "opID=5 messageSize=13 result=0xFFFF result_extension=5" + common + "data="},
        {"08 FFFF 000C 01 02 03 0004 05 00 00", "messageSize=12" + multiple + "0} num_ops=0 ops="},
        {"08 FFFF 0012 01 02 03 0004 05 01 00000006 0007 00",
         "messageSize=18" + multiple + "1 UTC_seconds=6 UTC_microseconds=7} num_ops=0 ops="},
        {"08 FFFF 0010 01 02 03 0004 05 02 06 07 08 09 00",
         "messageSize=16" + multiple + "2 hours=6 minutes=7 seconds=8 frames=9} num_ops=0 ops="},
        {"08 FFFF 000E 01 02 03 0004 05 03 06 07 00",
         "messageSize=14" + multiple + "3 GPI_number=6 GPI_edge=7} num_ops=0 ops="},
    };
    for (const auto& [payload, outline] : cases) {
        const Captured parsed = Parse(payload);
        EXPECT_EQ(OutlineOf(parsed.message), outline);
        ExpectPlaysOutAsCaptured(parsed, payload);
    }
}

// Operations that the table of fields does not describe, and characters that XML does not carry as they are.
TEST(RoundTrip, WhatTheFieldsDoNotDescribePlaysOutAsCaptured) {
    // A name of 32 bytes between the socket number and the PID index.
    const auto fault = [](const std::string& _name) {
        return SinglePayload(0x000F, "00000001 0002" + _name + std::string(64 - _name.size(), '0') + "0003");
    };
    // A name of blanks alone, which a reader that trims text would lose entirely.
    std::string blanks;
    for (int i = 0; i < 32; ++i) blanks += "20";
    // The cases are ids without fields, data too short or too long for its fields, and tabs, line
    // ends, blanks and zero bytes as characters. An XML reader may trim blanks and turns 0D into
    // 0A, so these come back only if they were escaped.
    const std::string payloads[] = {
        SinglePayload(0x8000, "01"),
        SinglePayload(0x0003, "00000001"),
        MultiplePayload({Op(0xC001, "CAFE"), Op(0x0000, "AB"), Op(0x0200, "")}),
        MultiplePayload({Op(0x0104, "01"), Op(0x0104, ""), Op(0x0105, "010203"), Op(0x0108, "02")}),
        // A segmentation descriptor that ends before device_restrictions.
        MultiplePayload({Op(0x010B, "00000001 02 0003 04 00 05 06 07 08 09 0A 0B 0C")}),
        MultiplePayload({Op(0x0109, "0A 05 20 00 09 0D 0A"), Op(0x0109, "0A 01 20")}),
        fault("09540D0A"),
        fault("202041004220"),
        fault(blanks),
    };
    for (const std::string& payload : payloads) {
        SCOPED_TRACE(payload);
        const Captured parsed = Parse(payload);
        ASSERT_EQ(parsed.result, S_OK);
        ExpectPlaysOutAsCaptured(parsed, payload);
    }
    // Index 6 is the first of the names, 09 54 0D 0A. T stays as it is, and each control byte is
    // shown as the character at U+FF00 plus its value.
    EXPECT_EQ(
        OutlineOf(Parse(payloads[6]).message->GetNode(L"data::fault_request_data")),
        "injector_IP_address=1 injector_socket_number=2 injector_service_name=\\FF09T\\FF0D\\FF0A DPI_PID_index=3");
}

// A host's own XML library writes the characters from U+FF00 as they are, where this module's writer escapes them.
TEST(RoundTrip, NamesAndCharactersPlayOutAsCapturedFromUnescapedText) {
    // A zero byte shown first is cut as a blank unless its low byte is taken back before the text is read.
    const std::string names[] = {"09540D0A", "202041004220", std::string(64, '0').replace(0, 2, "20"), "FF41FE",
                                 "00410042"};
    std::vector<std::string> payloads;
    // Names are filled up with zero bytes to 32. The one that is already 64 digits long, a blank
    // followed by zeros, gets no more.
    for (const std::string& name : names) {
        payloads.push_back(SinglePayload(0x000F, "00000001 0002" + name + std::string(64 - name.size(), '0') + "0003"));
    }
    std::string blanks;
    for (int i = 0; i < 32; ++i) blanks += "20";
    payloads.push_back(SinglePayload(0x000F, "00000001 0002" + blanks + "0003"));
    // One character each, after a pre-roll of 10 and a length of 1, so that it stands alone in its
    // element.
    for (const char* character : {"20", "09", "80"}) {
        payloads.push_back(MultiplePayload({Op(0x0109, std::string("0A 01 ") + character)}));
    }
    for (const std::string& payload : payloads) {
        SCOPED_TRACE(payload);
        const Captured parsed = Parse(payload);
        ASSERT_EQ(parsed.result, S_OK);
        // Null for the DTMF payloads, which are multiple messages, and this decides which of the
        // two texts is written.
        const XMLParse::XMLNodePtr text = parsed.message->GetNode(L"data::fault_request_data::injector_service_name");
        std::wstring xml;
        if (text) {
            // The text is joined by hand so that the captured characters reach Build as they are.
            // It leaves out the sizes and the rest of the header, so Build has to work out
            // messageSize and take 0 for the other fields, as in the payload.
            xml =
                L"<single_operation_message><opID>15</opID><data><fault_request_data><injector_IP_address>1"
                L"</injector_IP_address><injector_socket_number>2</injector_socket_number><injector_service_name>" +
                text->GetText() +
                L"</injector_service_name><DPI_PID_index>3</DPI_PID_index></fault_request_data></data>"
                L"</single_operation_message>";
        } else {
            // Here data_length and num_ops are left out too and have to be worked out from the
            // elements.
            xml =
                L"<multiple_operation_message><ops><op><opID>265</opID><data><insert_DTMF_descriptor_request_data>"
                L"<pre-roll>10</pre-roll><dtmf_length>1</dtmf_length><DTMF>" +
                parsed.message->GetNodeText(L"ops::op::data::insert_DTMF_descriptor_request_data::DTMF") +
                L"</DTMF></insert_DTMF_descriptor_request_data></data></op></ops></multiple_operation_message>";
        }
        EXPECT_EQ(Build(L"<SCTE104>" + xml + L"</SCTE104>").payload, WithoutBlanks(payload));
    }
}

// The text of the next fenced block of that language.
std::string NextBlock(const std::string& _document, const std::string& _language, size_t& _position) {
    // Begins after the line of the opening fence. _position is left at the closing fence, which
    // has no language behind it, so the next search does not take it for an opening one. The block
    // has to exist.
    const size_t start = _document.find('\n', _document.find("```" + _language, _position)) + 1;
    _position = _document.find("```", start);
    return _document.substr(start, _position - start);
}

TEST(RoundTrip, TheDocumentsExamplesAreTrue) {
    std::ifstream file(KX_SCTE104_DOCUMENT);
    const std::string document(std::istreambuf_iterator<char>(file), {});
    // A file that cannot be read gives an empty document, and the loop below would then pass
    // without checking anything.
    ASSERT_NE(document.find("```xml"), std::string::npos);

    for (size_t position = 0; document.find("```xml", position) != std::string::npos;) {
        // The blocks come in pairs, the XML first and its bytes after it, so the order of these
        // two calls matters.
        const std::string xml = NextBlock(document, "xml", position);
        const std::string payload = NextBlock(document, "text", position);
        // A text with the outer SCTE104 element is one to be played and is built; any other is a
        // captured message, so its bytes are parsed instead.
        if (xml.starts_with("<SCTE104")) {
            // Each char becomes one wide character, which is right for ASCII only.
            EXPECT_EQ(Build(std::wstring(xml.begin(), xml.end())).payload, WithoutBlanks(payload));
        } else {
            const std::wstring captured = Parse(payload).message->GetXML();
            // The blanks go on both sides, so the document may be indented as it likes.
            EXPECT_EQ(WithoutBlanks(std::string(captured.begin(), captured.end())), WithoutBlanks(xml));
        }
    }
}

}  // namespace
}  // namespace kx::test
