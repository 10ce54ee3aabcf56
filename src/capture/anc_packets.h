// The ancillary packets in a buffer that the board has filled. Nothing outside the buffer is read, whatever it holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kx {

struct AncPacket {
    int line = 0;  // its low seven bits
    bool horizontal = false;
    bool raw = false;  // samples of an analog line
    uint8_t did = 0;
    uint8_t sdid = 0;
    std::span<const uint8_t> payload;  // in the buffer

    bool Is(uint8_t _did, uint8_t _sdid) const noexcept { return did == _did && sdid == _sdid; }
};

std::vector<AncPacket> FindAncPackets(std::span<const uint8_t> _buffer);

}  // namespace kx
