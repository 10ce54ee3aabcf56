/*
 * Looks for captions in two forms, CEA-608 packets and a CDP, and sets what it finds on the frame.
 * For both forms the packets of FindAncPackets come first, and a byte search through the whole
 * buffer serves only when none of them is of the right kind. ExtractClosedCaptionData joins the
 * results: the pairs inside the CDP fill in when the packets gave no value.
 */
#include "capture/caption_items.h"

#include <algorithm>
#include <array>
#include <bit>

#include "captions/cdp.h"
#include "captions/frame_captions.h"
#include "capture/anc_packets.h"
#include "com/bstr.h"
#include "com/error.h"
#include "log/log.h"

namespace kx {
namespace {

using Bytes = std::span<const uint8_t>;
using Pairs = std::array<uint8_t, 4>;

// SMPTE ST 334-1.
constexpr uint8_t kCaptionDid = 0x61;
constexpr uint8_t kCdpSdid = 0x01;
constexpr uint8_t kPairSdid = 0x02;
constexpr uint8_t kPairPayloadBytes = 3;
constexpr uint8_t kField1 = 0x80;

// A CEA-608 packet as it stands in a VANC line.
constexpr std::array<uint8_t, 6> kPairPacketStart = {0x00, 0xFF, 0xFF, kCaptionDid, kPairSdid, kPairPayloadBytes};
constexpr std::array<uint8_t, 2> kCdpIdentifier = {0x96, 0x69};
constexpr size_t kShortestCdp = 13;

// The bytes from the first match on; empty without one.
Bytes From(Bytes _bytes, Bytes _pattern) {
    return {std::search(_bytes.begin(), _bytes.end(), _pattern.begin(), _pattern.end()), _bytes.end()};
}

// The payloads of the CEA-608 packets, in the board's format or in that of a VANC line.
std::vector<Bytes> PairPayloads(Bytes _buffer, const std::vector<AncPacket>& _packets) {
    std::vector<Bytes> payloads;
    for (const AncPacket& packet : _packets) {
        if (packet.Is(kCaptionDid, kPairSdid) && packet.payload.size() == kPairPayloadBytes)
            payloads.push_back(packet.payload);
    }
    if (!payloads.empty()) return payloads;

    // Start, payload and checksum make 6 + 3 + 1 = 10 bytes, the number in the assertion texts.
    constexpr size_t kPacketBytes = kPairPacketStart.size() + kPairPayloadBytes + 1;
    for (Bytes rest = From(_buffer, kPairPacketStart); !rest.empty();
         rest = From(rest.subspan(kPacketBytes), kPairPacketStart)) {
        const bool whole = rest.size() >= kPacketBytes;
        // Both assertions test the same condition: the first reports while nothing has been found,
        // the second after that. Leaving the loop here also keeps subspan(kPacketBytes) in the
        // loop's step within range.
        if (payloads.empty() && !KX_ASSERT_TEXT(whole, "nIndex + 10 <= (int)_cbData")) break;
        if (!KX_ASSERT_TEXT(whole, "nIndex + 10 <=(int) _cbData")) break;
        payloads.push_back(rest.subspan(kPairPacketStart.size(), kPairPayloadBytes));
    }
    return payloads;
}

// The first two packets count, one for each field. 0 when there is none.
uint32_t C608OfPackets(const std::vector<Bytes>& _payloads) {
    if (_payloads.empty()) return 0;
    // Starting from nulls gives a field without a packet its null pair, not two zeros.
    auto pairs = std::bit_cast<Pairs>(kC608Null);
    for (const Bytes payload : std::span(_payloads).first(std::min<size_t>(_payloads.size(), 2))) {
        // The payload 80 94 20 puts 94 20 into bytes 0 and 1; with the top bit of its first byte
        // clear they go into bytes 2 and 3. When both packets name the same field, the second
        // overwrites the first.
        std::ranges::copy(payload.subspan(1), pairs.begin() + (payload[0] & kField1 ? 0 : 2));
    }
    return std::bit_cast<uint32_t>(pairs);
}

// A caption packet comes first: the identifier's two bytes can also occur in the payload of any other.
Bytes FindCdp(Bytes _buffer, const std::vector<AncPacket>& _packets) {
    const auto packet =
        std::ranges::find_if(_packets, [](const AncPacket& _packet) { return _packet.Is(kCaptionDid, kCdpSdid); });
    // Once there is a packet with the CDP's identifiers, only the payload of the first such packet
    // is searched, and the buffer is no fallback for it.
    const Bytes start = From(packet != _packets.end() ? packet->payload : _buffer, kCdpIdentifier);
    const Bytes cdp = start.size() >= kShortestCdp ? MCC::GetCDP(start) : Bytes();
    if (cdp.empty()) return cdp;
    // The reserved bits share their bytes with the frame rate and the flags: in byte 3, 0x4F
    // passes and 0x40 does not. A CDP that fails counts as none.
    const bool reservedBitsSet = (cdp[3] & 0x0F) == 0x0F && (cdp[4] & 0x01) != 0;
    return KX_ASSERT_TEXT(reservedBitsSet, "pHeader->Reserved == 15 && pHeader->Reserved2 == 1") ? cdp : Bytes();
}

void SetItem(IKXFrame& _frame, const wchar_t* _name, Bytes _bytes) {
    ThrowIfFailed(_frame.BlobSet(CComBSTR(_name).Get(), static_cast<unsigned short>(_bytes.size()), _bytes.data()));
}

bool HasCaptions(uint32_t _c608) {
    // Neither value is worth an item: 0 is what a search without a result gives, and kC608Null is
    // padding in both fields.
    return _c608 != 0 && _c608 != kC608Null;
}

}  // namespace

void ExtractClosedCaptionData(Bytes _buffer, IKXFrame& _frame) {
    const std::vector<AncPacket> packets = FindAncPackets(_buffer);
    uint32_t c608 = C608OfPackets(PairPayloads(_buffer, packets));

    if (const Bytes cdp = FindCdp(_buffer, packets); !cdp.empty()) {
        std::vector<uint8_t> item(kC708Tag.begin(), kC708Tag.end());
        std::ranges::copy(cdp, std::back_inserter(item));
        // The item is set before the pairs are looked at, so a CDP without CEA-608 captions still
        // reaches the frame.
        SetItem(_frame, kItemC708, item);
        if (const uint32_t inCdp = MCC::GetC608FromCCData(MCC::GetCDPCCData(cdp)); HasCaptions(inCdp)) {
            KX_LOG(kLogTrace, L"C608(708): %08X", inCdp);
            if (c608 == 0) c608 = inCdp;
        }
    }
    if (!HasCaptions(c608)) return;

    const auto pairs = std::bit_cast<Pairs>(c608);
    KX_LOG(kLogTrace, L"C608: %08X", c608);
    SetItem(_frame, kItemC608, pairs);
    // The mask drops the parity bit to show the characters: 0xC1 becomes 0x41, an "A".
    KX_LOG(kLogTrace, L"DecodeVANC: - C608 %02X,%02X,%02X,%02X=[%hc,%hc],[%hc,%hc]", pairs[0], pairs[1], pairs[2],
           pairs[3], pairs[0] & 0x7F, pairs[1] & 0x7F, pairs[2] & 0x7F, pairs[3] & 0x7F);
}

}  // namespace kx
