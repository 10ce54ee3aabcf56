// Makes the CEA-708 ancillary packets (SMPTE 334-1) of one output. Only that output's thread may use it.
//
// A packet is given as the 10-bit words of SMPTE ST 291: the three of the data flag, DID, SDID, data count, the CDP's
// bytes and the checksum.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kx {

class CdpEncoder {
public:
    // The packet around a finished CDP. Empty unless all of its cdp_length bytes are there.
    static std::vector<uint16_t> Wrap(std::span<const uint8_t> _cdp);

    // The packet around a new CDP with the pairs of a "C608" value and this encoder's next sequence number. At 50
    // frames and more a CDP has room for the pair of field 1 only. Empty at a rate that no CDP can have.
    std::vector<uint16_t> Encode(uint32_t _c608, double _framesPerSecond);

private:
    uint16_t m_counter = 0;
};

}  // namespace kx
