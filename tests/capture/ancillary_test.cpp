// Captions, cues and other packets, from the bytes in a board's buffer to the items of a frame.
#include <random>

#include "capture/anc_items.h"
#include "capture/caption_items.h"
#include "fixture.h"
#include "support/guarded_buffer.h"

namespace kx::test {
namespace {

constexpr uint8_t kVanc = 0xA0;
constexpr uint8_t kHanc = 0xB0;
constexpr uint8_t kRaw = 0xE0;

Bytes operator+(Bytes _left, const Bytes& _right) {
    std::ranges::copy(_right, std::back_inserter(_left));
    return _left;
}

// As the board stores it. Nothing looks at the checksum.
Bytes Packet(uint8_t _line, uint8_t _did, uint8_t _sdid, const Bytes& _payload, uint8_t _flags = kVanc) {
    return Bytes{0xFF, _flags, _line, _did, _sdid, static_cast<uint8_t>(_payload.size())} + _payload + Bytes{0};
}

// A multiple_operation_message with one update_ControlWord_data, whose control words are all C5.
Bytes Cue(uint8_t _line) {
    const Bytes header{0x08, 0xFF, 0xFF, 0, 41, 0, 0, 7, 0, 0, 0, 0, 1};
    return Packet(_line, 0x41, 0x07, header + Bytes{0x03, 0x01, 0, 25, 1} + Bytes(24, 0xC5));
}

// With the pair 94 20 for field 1.
Bytes Cdp(uint8_t _rate = 0x4F) {
    return {0x96, 0x69, 16, _rate, 0x43, 0, 1, 0x72, 0xE1, 0xFC, 0x94, 0x20, 0x74, 0, 1, 0};
}

bool Has(const std::optional<std::wstring>& _text, std::wstring_view _part) {
    return _text && _text->find(_part) != std::wstring::npos;
}

class Ancillary : public CaptureTest {
protected:
    Frame Attach(const Bytes& _bytes, AncSpaces _spaces = {true, true}) const {
        const GuardedBuffer<uint8_t> buffer(_bytes);
        Frame frame = runtime.MakeFrame();
        ExtractClosedCaptionData(buffer.Span(), *frame);
        ReadAndEmbeddANC(buffer.Span(), _spaces, *frame);
        return frame;
    }

    // The frames with an even number carry `_packets`, and the others nothing.
    void Send(const Bytes& _packets) {
        AddBoard(DEVICE_ID_CORVID88);
        const auto insert = [=](uint32_t _number, ntv2sim::Frame& _frame) {
            if (_number % 2 == 0) _frame.ancillary[0] = _packets;
        };
        rig.Generate(Sdi(1), {.format = NTV2_FORMAT_525_5994, .edit = insert});
    }

    static Frame NextWithPackets(Host& _host) {
        const Frame frame = _host.Next();
        return NumberOf(frame) % 2 == 0 ? frame : _host.Next();
    }
};

TEST_F(Ancillary, CaptionsComeFromTheirPacketsBeforeTheCdp) {
    const Bytes field1 = Packet(12, 0x61, 0x02, {0x8C, 0x94, 0x2C});
    const Bytes field2 = Packet(13, 0x61, 0x02, {0x0C, 0x15, 0x2F});
    const Bytes cdp = Packet(9, 0x61, 0x01, Cdp());
    const struct {
        const char* name;
        Bytes buffer;
        std::optional<Bytes> c608;
        bool c708;
    } cases[] = {
        {"both fields", field1 + field2, Bytes{0x94, 0x2C, 0x15, 0x2F}, false},
        {"as on the wire", {0, 0xFF, 0xFF, 0x61, 2, 3, 0x0C, 0x15, 0x2F, 0}, Bytes{0x80, 0x80, 0x15, 0x2F}, false},
        {"null pairs", Packet(12, 0x61, 0x02, {0x8C, 0x80, 0x80}), std::nullopt, false},
        {"packet and CDP", cdp + field1, Bytes{0x94, 0x2C, 0x80, 0x80}, true},
        {"CDP behind its lookalike", Packet(8, 0x50, 1, {0x96, 0x69}) + cdp, Bytes{0x94, 0x20, 0, 0}, true},
        {"CDP without its reserved bits", Packet(9, 0x61, 0x01, Cdp(0x40)), std::nullopt, false},
    };
    for (const auto& row : cases) {
        const Frame frame = Attach(row.buffer);
        EXPECT_EQ(BlobOf(frame, L"C608"), row.c608) << row.name;
        const Bytes item = Bytes{'c', 'c', 'd', 'p'} + Cdp();
        EXPECT_EQ(BlobOf(frame, L"C708"), row.c708 ? std::optional(item) : std::nullopt) << row.name;
    }
}

TEST_F(Ancillary, PacketsAreGroupedByLineAndSpace) {
    const Bytes buffer = Packet(9, 0x50, 1, {0xAB}) + Bytes{0xFF, 0x00, 0x17} + Packet(29, 0xC0, 2, {0x01}) +
                         Packet(9, 0x51, 3, {0xCD}) + Packet(0, 0x52, 1, {0x02}) + Packet(30, 0x50, 1, {0x03}) +
                         Packet(10, 0x50, 1, {}) + Packet(21, 0x50, 1, {0x04}, kRaw) +
                         Packet(40, 0x60, 0x60, {0xEF}, kHanc);
    const Frame frame = Attach(buffer);
    EXPECT_EQ(TextOf(frame, L"VANC.Lines"), L"9, 29, 9, 0");
    EXPECT_EQ(TextOf(frame, L"HANC.Lines"), L"40");
    for (const wchar_t* part : {L"<ANC.Line.9", L"AB<", L"CD<", L"0x00000051"}) {
        EXPECT_TRUE(Has(TextOf(frame, L"ANC.Line.9"), part)) << part;
    }
    EXPECT_TRUE(Has(TextOf(frame, L"ANC.Line.29"), L"DBN="));
    EXPECT_FALSE(Has(TextOf(frame, L"ANC.Line.29"), L"<ANC.Line"));
    EXPECT_TRUE(Has(TextOf(frame, L"ANC.Line"), L"SDID="));
    EXPECT_TRUE(Has(TextOf(frame, L"HANC.Line.40"), L"EF<"));

    EXPECT_FALSE(TextOf(Attach(buffer, {.hanc = true}), L"VANC.Lines"));
    EXPECT_FALSE(TextOf(Attach(buffer, {.vanc = true}), L"HANC.Lines"));
}

TEST_F(Ancillary, CueIsParsedAlsoOnASharedLineAndNeverLogged) {
    const Frame alone = Attach(Cue(9));
    EXPECT_TRUE(Has(TextOf(alone, L"SCTE-104"), L"update_ControlWord_data"));
    EXPECT_FALSE(TextOf(alone, L"ANC.Line.9"));

    const Frame shared = Attach(Packet(12, 0x61, 0x02, {0x8C, 0x94, 0x2C}) + Cue(12));
    EXPECT_EQ(TextOf(shared, L"SCTE-104"), TextOf(alone, L"SCTE-104"));
    EXPECT_TRUE(Has(TextOf(shared, L"ANC.Line.12"), L"C5C5C5"));

    Bytes partOfALongerMessage = Cue(9);
    partOfALongerMessage[6] = 0x0C;
    EXPECT_TRUE(Has(TextOf(Attach(partOfALongerMessage), L"ANC.Line.9"), L"C5C5C5"));

    EXPECT_TRUE(log.Contains("'ANC.Line.12' Multi: "));
    EXPECT_TRUE(log.Contains("'ANC.Line.9' One: "));
    EXPECT_FALSE(log.Contains("C5C5C5"));
}

TEST_F(Ancillary, DamagedBufferIsNeverReadPastItsEnd) {
    const Bytes whole =
        Cue(9) + Packet(9, 0x61, 0x01, Cdp()) + Bytes{0, 0xFF, 0xFF, 0x61, 2, 3, 0x8C, 0x94, 0x2C, 0} + Cdp();
    std::mt19937 random(7);  // NOLINT(cert-msc*): the same damage in every run
    for (size_t size = 0; size <= whole.size(); ++size) {
        Bytes cut(whole.data(), whole.data() + size);
        EXPECT_EQ(TextOf(Attach(cut), L"SCTE-104").has_value(), size >= Cue(9).size() - 1) << size;
        for (int round = 0; round < 8 && size > 0; ++round) {
            cut[random() % size] = static_cast<uint8_t>(random());
            Attach(cut);
        }
    }
}

TEST_F(Ancillary, PacketsArriveOnTheirOwnFrameOnly) {
    Send(Cue(9) + Packet(12, 0x61, 0x02, {0x8C, 0x94, 0x2C}));
    Host host = Open();
    host.Set(L"capture_cc", L"true");
    host.Set(L"capture_vanc", L"true");
    for (int count = 0; count < 4; ++count) {
        const Frame frame = host.Next();
        const bool carries = NumberOf(frame) % 2 == 0;
        EXPECT_EQ(TextOf(frame, L"SCTE-104").has_value(), carries);
        EXPECT_EQ(BlobOf(frame, L"C608").has_value(), carries);
    }
    host.Set(L"capture_cc", L"false");
    const Frame frame = NextWithPackets(host);
    EXPECT_TRUE(TextOf(frame, L"SCTE-104"));
    EXPECT_FALSE(BlobOf(frame, L"C608"));
}

TEST_F(Ancillary, PacketsNeedCaptionsToHaveBeenOnAtTheSetup) {
    Send(Cue(9));
    Host host = Open();
    host.Set(L"capture_vanc", L"true");
    host.Next();
    host.Set(L"capture_cc", L"true");
    EXPECT_FALSE(TextOf(NextWithPackets(host), L"VANC.Lines"));
}

TEST_F(Ancillary, MorePacketsThanTheBufferHoldsAreCutOff) {
    Bytes packets;
    for (uint8_t line = 1; line <= 10; ++line) packets = packets + Packet(line, 0x50, 1, Bytes(255, 0x11));
    Send(packets);
    Host host = Open();
    host.Set(L"capture_cc", L"true");
    host.Set(L"capture_vanc", L"true");
    EXPECT_EQ(TextOf(NextWithPackets(host), L"VANC.Lines"), L"1, 2, 3, 4, 5, 6, 7");
}

}  // namespace
}  // namespace kx::test
