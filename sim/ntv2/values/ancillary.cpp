#include <numeric>
#include <span>
#include <tuple>

#include "ajaanc/includes/ancillarydata_cea608_vanc.h"
#include "ajaanc/includes/ancillarydata_cea708.h"
#include "ajaanc/includes/ancillarylist.h"

namespace {

constexpr std::size_t kMaxPayload = 255;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kWrapperSize = kHeaderSize + 1;
constexpr std::uint16_t kOffsetMask = 0xFFF;

constexpr std::uint8_t kPacketStart = 0xFF;
constexpr std::uint8_t kLocationValid = 0x80;
constexpr std::uint8_t kLuma = 0x20;
constexpr std::uint8_t kHanc = 0x10;

constexpr std::uint8_t kCea608Field1 = 0x80;
constexpr std::uint8_t kCea608LineMask = 0x1F;

constexpr std::uint8_t LowByte(std::size_t _value) {
    return static_cast<std::uint8_t>(_value);
}

std::uint8_t FlagsOf(const AJAAncDataLoc& _location) {
    return LowByte(kLocationValid | (_location.GetDataChannel() == AJAAncDataChannel_Y ? kLuma : 0U) |
                   (_location.GetDataSpace() == AJAAncDataSpace_HANC ? kHanc : 0U) |
                   (_location.GetLineNumber() >> 7 & 0x0FU));
}

std::span<std::uint8_t> Cleared(NTV2Buffer& _buffer) {
    _buffer.Fill(std::uint64_t{0});
    return {static_cast<std::uint8_t*>(_buffer.GetHostPointer()), _buffer.GetByteCount()};
}

}  // namespace

AJAAncDataLoc::AJAAncDataLoc(AJAAncDataLink _link, AJAAncDataChannel _channel, AJAAncDataSpace /*_space*/,
                             std::uint16_t _line, std::uint16_t _offset, AJAAncDataStream _stream)
    : m_link(_link), m_stream(_stream), m_channel(_channel), m_line(_line), m_offset(_offset & kOffsetMask) {}

AJAAncDataLoc& AJAAncDataLoc::SetDataLink(AJAAncDataLink _link) {
    m_link = _link;
    return *this;
}

AJAAncDataLoc& AJAAncDataLoc::SetDataStream(AJAAncDataStream _stream) {
    m_stream = _stream;
    return *this;
}

AJAAncDataLoc& AJAAncDataLoc::SetDataChannel(AJAAncDataChannel _channel) {
    m_channel = _channel;
    return *this;
}

AJAAncDataLoc& AJAAncDataLoc::SetLineNumber(std::uint16_t _line) {
    m_line = _line;
    return *this;
}

AJAAncDataLoc& AJAAncDataLoc::SetHorizontalOffset(std::uint16_t _offset) {
    m_offset = _offset & kOffsetMask;
    return *this;
}

AJAAncDataSpace AJAAncDataLoc::GetDataSpace() const {
    if (m_offset == AJAAncDataHorizOffset_AnyVanc) return AJAAncDataSpace_VANC;
    return m_offset == AJAAncDataHorizOffset_AnyHanc ? AJAAncDataSpace_HANC : AJAAncDataSpace_Unknown;
}

bool AJAAncDataLoc::operator<(const AJAAncDataLoc& _other) const {
    const auto key = [](const AJAAncDataLoc& _at) {
        return std::tuple(_at.m_line, _at.GetDataSpace(), _at.m_offset, _at.m_channel, _at.m_stream, _at.m_link);
    };
    return key(*this) < key(_other);
}

AJAAncillaryData* AJAAncillaryData::Clone() const {
    return new AJAAncillaryData(*this);
}

AJAStatus AJAAncillaryData::SetDID(std::uint8_t _did) {
    m_did = _did;
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetSID(std::uint8_t _sid) {
    m_sid = _sid;
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetDataLocation(const AJAAncDataLoc& _location) {
    if (_location.GetDataLink() >= AJAAncDataLink_Unknown || _location.GetDataStream() >= AJAAncDataStream_Unknown ||
        _location.GetDataChannel() >= AJAAncDataChannel_Unknown) {
        return AJA_STATUS_RANGE;
    }
    m_location = _location;
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetLocationLineNumber(std::uint16_t _line) {
    m_location.SetLineNumber(_line);
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetPayloadData(const std::uint8_t* _payload, std::uint32_t _size) {
    if (!_payload || _size == 0) return AJA_STATUS_NULL;
    m_payload.assign(_payload, _payload + _size);
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetFromSMPTE334(const std::uint16_t* _words, std::uint32_t _count,
                                            const AJAAncDataLoc& _location) {
    if (!_words) return AJA_STATUS_NULL;
    // The SDK reads past a packet that is too short; here that is refused too.
    if (_count < kWrapperSize || _count != kWrapperSize + LowByte(_words[5])) return AJA_STATUS_RANGE;
    m_did = LowByte(_words[3]);
    m_sid = LowByte(_words[4]);
    m_payload.resize(_count - kWrapperSize);
    std::transform(_words + kHeaderSize, _words + _count - 1, m_payload.begin(), LowByte);
    SetDataLocation(_location);
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData::SetChecksum(std::uint8_t _checksum, bool _validate) {
    return _validate && _checksum != Calculate8BitChecksum() ? AJA_STATUS_FAIL : AJA_STATUS_SUCCESS;
}

std::uint8_t AJAAncillaryData::Calculate8BitChecksum() const {
    return LowByte(std::accumulate(m_payload.begin(), m_payload.end(), m_payload.size() + m_did + m_sid));
}

AJAStatus AJAAncillaryData::GenerateTransmitData(std::uint8_t* _buffer, std::size_t _capacity,
                                                 std::uint32_t& _written) {
    GeneratePayloadData();
    _written = 0;
    const std::size_t size = std::min(m_payload.size(), kMaxPayload);
    if (size + kWrapperSize > _capacity) return AJA_STATUS_FAIL;

    const std::uint8_t header[kHeaderSize] = {
        kPacketStart, FlagsOf(m_location), LowByte(GetLocationLineNumber() & 0x7FU), m_did, m_sid, LowByte(size)};
    std::uint8_t* payload = std::ranges::copy(header, _buffer).out;
    *std::copy_n(m_payload.begin(), size, payload) = Calculate8BitChecksum();
    _written = static_cast<std::uint32_t>(size + kWrapperSize);
    return AJA_STATUS_SUCCESS;
}

AJAAncillaryData_Cea708* AJAAncillaryData_Cea708::Clone() const {
    return new AJAAncillaryData_Cea708(*this);
}

AJAStatus AJAAncillaryData_Cea708::GeneratePayloadData() {
    SetDID(AJAAncillaryData_CEA708_DID);
    return SetSID(AJAAncillaryData_CEA708_SID);
}

AJAAncillaryData_Cea608_Vanc* AJAAncillaryData_Cea608_Vanc::Clone() const {
    return new AJAAncillaryData_Cea608_Vanc(*this);
}

AJAStatus AJAAncillaryData_Cea608_Vanc::GeneratePayloadData() {
    SetDID(AJAAncillaryData_Cea608_Vanc_DID);
    SetSID(AJAAncillaryData_Cea608_Vanc_SID);
    const std::uint8_t payload[] = {LowByte(m_field2 ? m_line : m_line | kCea608Field1), m_first, m_second};
    return SetPayloadData(payload, sizeof payload);
}

AJAStatus AJAAncillaryData_Cea608_Vanc::SetCEA608Bytes(std::uint8_t _first, std::uint8_t _second) {
    m_first = _first;
    m_second = _second;
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryData_Cea608_Vanc::SetLine(bool _field2, std::uint8_t _line) {
    m_field2 = _field2;
    m_line = _line & kCea608LineMask;
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryList::AddAncillaryData(const AJAAncillaryData* _packet) {
    if (!_packet) return AJA_STATUS_NULL;
    m_packets.push_back(std::unique_ptr<AJAAncillaryData>(_packet->Clone()));
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryList::Clear() {
    m_packets.clear();
    return AJA_STATUS_SUCCESS;
}

AJAStatus AJAAncillaryList::GetTransmitData(NTV2Buffer& _field1, NTV2Buffer& _field2, bool _progressive,
                                            std::uint32_t _field2StartLine) {
    std::span<std::uint8_t> field1 = Cleared(_field1);
    std::span<std::uint8_t> field2 = Cleared(_field2);
    std::ranges::stable_sort(m_packets, [](const auto& _left, const auto& _right) {
        return _left->GetDataLocation() < _right->GetDataLocation();
    });
    for (const auto& packet : m_packets) {
        auto& room = _progressive || packet->GetLocationLineNumber() < _field2StartLine ? field1 : field2;
        if (room.empty()) continue;
        std::uint32_t written = 0;
        const AJAStatus status = packet->GenerateTransmitData(room.data(), room.size(), written);
        if (AJA_FAILURE(status)) return status;
        room = room.subspan(written);
    }
    return AJA_STATUS_SUCCESS;
}
