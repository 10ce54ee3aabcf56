// Caption distribution packets (CDP, SMPTE 334-2) and the CEA-608 pairs in them. No state: any thread.
// A span is all that may be touched, whatever the lengths and counts inside it say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kx {

// A "C608" value holds the pair of field 1, then the pair of field 2, first byte lowest, with their parity bits.
// 0 stands for no captions.
constexpr uint32_t kC608Null = 0x80808080;

// What a CDP is like at one frame rate.
struct CdpRate {
    uint8_t code = 0;  // cdp_frame_rate
    uint8_t ccCount = 0;
    bool hasField2 = false;
};

class MCC {
public:
    static constexpr size_t kHeaderBytes = 7;
    static constexpr size_t kFooterBytes = 4;

    // Empty unless it is one of the eight rates that a CDP can have. Interlaced formats count frames, not fields.
    static std::optional<CdpRate> GetCDPRate(double _framesPerSecond);

    // The first cdp_length bytes. Empty when there are not so many, or too few for a header and a footer.
    static std::span<const uint8_t> GetCDP(std::span<const uint8_t> _bytes);
    // The ccdata_section. Empty when the packet has none, or not the whole of it.
    static std::span<const uint8_t> GetCDPCCData(std::span<const uint8_t> _cdp);

    // The first valid pair of each field in a ccdata_section; a field without one gives zeros.
    static uint32_t GetC608FromCCData(std::span<const uint8_t> _section);
    // The same for the cc_data() of ATSC A/53; a field without a pair gives null bytes.
    static uint32_t GetC608FromGA94(std::span<const uint8_t> _userData);

    // Corrects packet_checksum in place. What GetCDP does not take is left alone.
    static void CalculateCDPChecksumm(std::span<uint8_t> _cdp);

    // The format is a VidProps::videoFormat. Without user data there is no packet.
    static std::vector<uint8_t> CreateCDPFromC608(uint32_t _c608, uint16_t _counter, uint32_t _videoFormat);
    static std::vector<uint8_t> CreateCDPFromC608(uint32_t _c608, uint16_t _counter, const CdpRate& _rate);
    static std::vector<uint8_t> CreateCDPFromGA94(std::span<const uint8_t> _userData, uint16_t _counter,
                                                  uint32_t _videoFormat);
};

}  // namespace kx
