// Caption packets put together by hand, for these tests to compare with.
#pragma once

#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace kx::test {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes _left, const Bytes& _right) {
    _left.insert(_left.end(), _right.begin(), _right.end());
    return _left;
}

inline Bytes Copy(std::span<const uint8_t> _bytes) {
    return {_bytes.begin(), _bytes.end()};
}

// A ccdata_section of so many triplets: the given ones, then padding.
inline Bytes Section(uint8_t _count, const Bytes& _triplets) {
    Bytes section = Bytes{0x72, static_cast<uint8_t>(0xE0 + _count)} + _triplets;
    while (section.size() < 2U + 3U * _count) section = section + Bytes{0xFA, 0x00, 0x00};
    return section;
}

// SMPTE 334-2: header, sections, footer.
inline Bytes Cdp(uint8_t _rateByte, uint16_t _counter, const Bytes& _sections, uint8_t _flags = 0x41) {
    const Bytes counter = {static_cast<uint8_t>(_counter / 256), static_cast<uint8_t>(_counter % 256)};
    const auto length = static_cast<uint8_t>(_sections.size() + 11);
    const Bytes cdp = Bytes{0x96, 0x69, length, _rateByte, _flags} + counter + _sections + Bytes{0x74} + counter;
    return cdp + Bytes{static_cast<uint8_t>(256 - std::accumulate(cdp.begin(), cdp.end(), 0) % 256)};
}

constexpr uint32_t kPairs = 0x2F152C94;
inline const Bytes kField1 = {0xFC, 0x94, 0x2C};
inline const Bytes kField2 = {0xFD, 0x15, 0x2F};

}  // namespace kx::test
