#include <gtest/gtest.h>

#include <ajaanc/includes/ancillarydata_cea608_vanc.h>
#include <ajaanc/includes/ancillarydata_cea708.h>
#include <ajaanc/includes/ancillarylist.h>

namespace {

using Bytes = std::vector<uint8_t>;

AJAAncillaryData Packet(uint16_t _line, const Bytes& _payload) {
    AJAAncillaryData packet;
    packet.SetDID(0x41);
    packet.SetSID(0x07);
    packet.SetLocationLineNumber(_line);
    packet.SetPayloadData(_payload.data(), static_cast<uint32_t>(_payload.size()));
    return packet;
}

class Ancillary : public testing::Test {
protected:
    AJAStatus Send(size_t _room, bool _progressive = true, uint32_t _field2StartLine = 0) {
        m_field1.assign(_room, 0xEE);
        m_field2.assign(_room, 0xEE);
        NTV2Buffer field1(m_field1.data(), _room);
        NTV2Buffer field2(m_field2.data(), _room);
        return m_list.GetTransmitData(field1, field2, _progressive, _field2StartLine);
    }

    Bytes Padded(Bytes _bytes) const {
        _bytes.resize(m_field1.size());
        return _bytes;
    }

    AJAAncillaryList m_list;
    Bytes m_field1;
    Bytes m_field2;
};

TEST_F(Ancillary, Cea608PacketIsOfField1UnlessToldOtherwise) {
    AJAAncillaryData_Cea608_Vanc packet;
    packet.SetCEA608Bytes(0x94, 0x2C);
    packet.SetLocationLineNumber(12);
    m_list.AddAncillaryData(packet);
    packet.SetLocationLineNumber(13);
    packet.SetLine(true, 13);
    m_list.AddAncillaryData(packet);

    EXPECT_EQ(Send(32), AJA_STATUS_SUCCESS);
    EXPECT_EQ(m_field1, Padded({0xFF, 0xA0, 0x0C, 0x61, 0x02, 0x03, 0x8C, 0x94, 0x2C, 0xB2,
                                0xFF, 0xA0, 0x0D, 0x61, 0x02, 0x03, 0x0D, 0x94, 0x2C, 0x33}));
}

TEST_F(Ancillary, Smpte334WordsLoseTheirParityAndMustBeComplete) {
    const uint16_t words[] = {0x000, 0x3FF, 0x3FF, 0x161, 0x101, 0x102, 0x296, 0x269, 0x263};
    const AJAAncDataLoc line9(AJAAncDataLink_A, AJAAncDataChannel_Y, AJAAncDataSpace_VANC, 9);
    AJAAncillaryData_Cea708 packet;
    EXPECT_EQ(packet.SetFromSMPTE334(words, 8, line9), AJA_STATUS_RANGE);
    EXPECT_EQ(packet.SetFromSMPTE334(words, 9, line9), AJA_STATUS_SUCCESS);
    m_list.AddAncillaryData(packet);

    Send(16);
    EXPECT_EQ(m_field1, Padded({0xFF, 0xA0, 0x09, 0x61, 0x01, 0x02, 0x96, 0x69, 0x63}));
}

TEST_F(Ancillary, PacketsGoInLineOrderAndOnlyInterlacedOnesReachField2) {
    m_list.AddAncillaryData(Packet(571, {2}));
    m_list.AddAncillaryData(Packet(9, {1}));
    const Bytes first = {0xFF, 0xA0, 0x09, 0x41, 0x07, 0x01, 0x01, 0x4A};
    const Bytes second = {0xFF, 0xA4, 0x3B, 0x41, 0x07, 0x01, 0x02, 0x4B};

    Send(16, false, 564);
    EXPECT_EQ(m_field1, Padded(first));
    EXPECT_EQ(m_field2, Padded(second));

    Send(16, true, 564);
    EXPECT_EQ(Bytes(m_field1.begin() + 8, m_field1.end()), second);
    EXPECT_EQ(m_field2, Padded({}));
}

TEST_F(Ancillary, LongPayloadIsCutSilentlyButAPacketThatDoesNotFitFails) {
    m_list.AddAncillaryData(Packet(12, Bytes(300, 0x55)));
    EXPECT_EQ(Send(264), AJA_STATUS_SUCCESS);
    EXPECT_EQ(m_field1[5], 255);
    EXPECT_EQ(std::ranges::count(m_field1, 0x55), 255);

    EXPECT_EQ(Send(256), AJA_STATUS_FAIL);
    EXPECT_EQ(m_field1, Padded({}));
}

}  // namespace
