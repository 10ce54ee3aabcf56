#include "captions/cdp.h"

#include "log/log.h"
#include "media/video_format.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace kx {
namespace {

using Bytes = std::span<const uint8_t>;

constexpr size_t kLengthOffset = 2;
constexpr size_t kFlagsOffset = 4;
constexpr uint8_t kTimeCodePresent = 0x80;
constexpr uint8_t kCCDataPresent = 0x40;
constexpr uint8_t kReservedFlag = 0x01;
constexpr uint8_t kReservedRateBits = 0x0F;

constexpr uint8_t kTimeCodeId = 0x71;
constexpr uint8_t kCCDataId = 0x72;
constexpr uint8_t kFooterId = 0x74;
constexpr size_t kTimeCodeBytes = 5;

// A ccdata_section and ATSC's cc_data() both have two bytes before their triplets, one of them with the count.
constexpr size_t kTripletsOffset = 2;
constexpr size_t kSectionCountOffset = 1;
constexpr size_t kUserDataCountOffset = 0;
constexpr uint8_t kCountMask = 0x1F;
constexpr uint8_t kCountMarker = 0xE0;

constexpr size_t kTripletBytes = 3;
constexpr uint8_t kTripletMarker = 0xF8;
constexpr uint8_t kValid = 0x04;
constexpr uint8_t kTypeMask = 0x03;
constexpr uint8_t kField1 = 0;
constexpr uint8_t kField2 = 1;
constexpr std::array<uint8_t, kTripletBytes> kPadding = {0xFA, 0x00, 0x00};

struct RateRow {
    double framesPerSecond;
    CdpRate rate;
};

constexpr RateRow kRates[] = {
    {24000.0 / 1001, {1, 25, true}},  {24, {2, 25, true}},  {25, {3, 24, true}},
    {30000.0 / 1001, {4, 20, true}},  {30, {5, 20, true}},  {50, {6, 12, false}},
    {60000.0 / 1001, {7, 10, false}}, {60, {8, 10, false}},
};
// SMPTE 334-2 has no code for any other rate.
constexpr CdpRate kOtherRate = {0xF, 2, false};

CdpRate RateOfFormat(uint32_t _videoFormat) {
    return MCC::GetCDPRate(VideoFormat_GetRate(_videoFormat)).value_or(kOtherRate);
}

// The whole triplets that are both counted and there.
Bytes TripletsOf(Bytes _data, size_t _countOffset) {
    if (_data.size() < kTripletsOffset) return {};
    const size_t held = (_data.size() - kTripletsOffset) / kTripletBytes;
    return _data.subspan(kTripletsOffset, kTripletBytes * std::min<size_t>(_data[_countOffset] & kCountMask, held));
}

uint32_t FirstPair(Bytes _triplets, uint8_t _field, uint32_t _missing) {
    for (size_t at = 0; at < _triplets.size(); at += kTripletBytes) {
        if ((_triplets[at] & (kValid | kTypeMask)) == (kValid | _field)) {
            return _triplets[at + 1] | uint32_t{_triplets[at + 2]} << 8;
        }
    }
    return _missing;
}

uint32_t FirstPairs(Bytes _triplets, uint16_t _missing) {
    return FirstPair(_triplets, kField1, _missing) | FirstPair(_triplets, kField2, _missing) << 16;
}

constexpr uint8_t ByteOf(size_t _value, unsigned _index = 0) {
    return static_cast<uint8_t>(_value >> (8 * _index));
}

// The last byte that makes the sum of the packet 0.
uint8_t ChecksumOf(Bytes _cdp) {
    return ByteOf(0U - std::accumulate(_cdp.begin(), _cdp.end() - 1, 0U));
}

// Takes as many of the triplets as the rate has room for, and pads the rest.
std::vector<uint8_t> CreateCDP(Bytes _triplets, uint16_t _counter, const CdpRate& _rate) {
    const size_t tripletBytes = kTripletBytes * _rate.ccCount;
    const size_t length = MCC::kHeaderBytes + kTripletsOffset + tripletBytes + MCC::kFooterBytes;
    const uint8_t rateByte = ByteOf(_rate.code << 4 | kReservedRateBits);
    const uint8_t high = ByteOf(_counter, 1);
    const uint8_t low = ByteOf(_counter);

    std::vector<uint8_t> cdp = {0x96, 0x69, ByteOf(length), rateByte, kCCDataPresent | kReservedFlag, high, low};
    cdp.reserve(length);
    cdp.insert(cdp.end(), {kCCDataId, ByteOf(kCountMarker | _rate.ccCount)});
    for (size_t at = 0; at < tripletBytes; at += kTripletBytes) {
        const Bytes triplet = at < _triplets.size() ? _triplets.subspan(at, kTripletBytes) : kPadding;
        cdp.insert(cdp.end(), triplet.begin(), triplet.end());
    }
    cdp.insert(cdp.end(), {kFooterId, high, low, 0});
    cdp.back() = ChecksumOf(cdp);
    return cdp;
}

}  // namespace

std::optional<CdpRate> MCC::GetCDPRate(double _framesPerSecond) {
    for (const RateRow& row : kRates) {
        if (Rate_IsSame(row.framesPerSecond, _framesPerSecond)) return row.rate;
    }
    return std::nullopt;
}

Bytes MCC::GetCDP(Bytes _bytes) {
    const size_t length = _bytes.size() > kLengthOffset ? _bytes[kLengthOffset] : 0;
    return length >= kHeaderBytes + kFooterBytes && length <= _bytes.size() ? _bytes.first(length) : Bytes{};
}

Bytes MCC::GetCDPCCData(Bytes _cdp) {
    const size_t length = _cdp.size() > kHeaderBytes ? std::min<size_t>(_cdp[kLengthOffset], _cdp.size()) : 0;
    if (length <= kHeaderBytes || (_cdp[kFlagsOffset] & kCCDataPresent) == 0) return {};
    Bytes rest = _cdp.subspan(kHeaderBytes, length - kHeaderBytes);
    if ((_cdp[kFlagsOffset] & kTimeCodePresent) != 0 && rest.size() >= kTimeCodeBytes && rest[0] == kTimeCodeId) {
        rest = rest.subspan(kTimeCodeBytes);
    }
    if (rest.size() < kTripletsOffset || rest[0] != kCCDataId) return {};
    const size_t sectionBytes = kTripletsOffset + kTripletBytes * (rest[kSectionCountOffset] & kCountMask);
    return sectionBytes <= rest.size() ? rest.first(sectionBytes) : Bytes{};
}

uint32_t MCC::GetC608FromCCData(Bytes _section) {
    return FirstPairs(TripletsOf(_section, kSectionCountOffset), 0);
}

uint32_t MCC::GetC608FromGA94(Bytes _userData) {
    return FirstPairs(TripletsOf(_userData, kUserDataCountOffset), static_cast<uint16_t>(kC608Null));
}

void MCC::CalculateCDPChecksumm(std::span<uint8_t> _cdp) {
    const Bytes packet = GetCDP(_cdp);
    KX_ASSERT_TEXT(!packet.empty() && packet[packet.size() - kFooterBytes] == kFooterId,
                   "pFooter->cdp_footer_id == 0x74");
    if (packet.empty()) return;
    const uint8_t checksum = ChecksumOf(packet);
    if (packet.back() != checksum) {
        KX_LOG(kLogWarning, L"UPDATE CS:%d->%d", packet.back(), checksum);
        _cdp[packet.size() - 1] = checksum;
    }
}

std::vector<uint8_t> MCC::CreateCDPFromC608(uint32_t _c608, uint16_t _counter, uint32_t _videoFormat) {
    return CreateCDPFromC608(_c608, _counter, RateOfFormat(_videoFormat));
}

std::vector<uint8_t> MCC::CreateCDPFromC608(uint32_t _c608, uint16_t _counter, const CdpRate& _rate) {
    const uint8_t triplets[] = {
        kTripletMarker | kValid | kField1, ByteOf(_c608, 0), ByteOf(_c608, 1),
        kTripletMarker | kValid | kField2, ByteOf(_c608, 2), ByteOf(_c608, 3),
    };
    return CreateCDP(Bytes(triplets).first(_rate.hasField2 ? 2 * kTripletBytes : kTripletBytes), _counter, _rate);
}

std::vector<uint8_t> MCC::CreateCDPFromGA94(Bytes _userData, uint16_t _counter, uint32_t _videoFormat) {
    if (!KX_ASSERT_TEXT(!_userData.empty(), "pUserData")) return {};
    const Bytes given = TripletsOf(_userData, kUserDataCountOffset);
    std::vector<uint8_t> valid;
    for (size_t at = 0; at < given.size(); at += kTripletBytes) {
        const Bytes triplet = given.subspan(at, kTripletBytes);
        if ((triplet[0] & ~kTypeMask) == (kTripletMarker | kValid)) {
            valid.insert(valid.end(), triplet.begin(), triplet.end());
        }
    }
    return CreateCDP(valid, _counter, RateOfFormat(_videoFormat));
}

}  // namespace kx
