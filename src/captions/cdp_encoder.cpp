/*
 * Puts a CDP into an ancillary packet of ten-bit words, either a finished one through Wrap or one
 * that Encode builds from CEA-608 pairs and then hands to Wrap.
 */
#include "captions/cdp_encoder.h"

#include "captions/cdp.h"

#include <bit>
#include <numeric>

namespace kx {
namespace {

constexpr uint8_t kDid = 0x61;
constexpr uint8_t kSdid = 0x01;
constexpr int kFlagWords = 3;

// Bit 9 of every word is the inverse of bit 8.
constexpr uint16_t WordOf(unsigned _nineBits) {
    // The shift moves the inverse of bit 8 into bit 9: 0x161 stays 0x161, while 0x001 becomes
    // 0x201.
    return static_cast<uint16_t>((_nineBits & 0x1FF) | (~_nineBits & 0x100) << 1);
}

constexpr uint16_t WithParity(uint8_t _byte) {
    return WordOf(_byte | (std::popcount(_byte) % 2 != 0 ? 0x100U : 0U));
}

// CEA-608 bytes have odd parity, so two zeros would reach a decoder as two errors.
constexpr uint32_t WithNullsForMissingPairs(uint32_t _c608) {
    for (const uint32_t pair : {0x0000FFFFU, 0xFFFF0000U}) {
        if ((_c608 & pair) == 0) _c608 |= kC608Null & pair;
    }
    return _c608;
}

}  // namespace

std::vector<uint16_t> CdpEncoder::Wrap(std::span<const uint8_t> _cdp) {
    const std::span<const uint8_t> cdp = MCC::GetCDP(_cdp);
    if (cdp.empty()) return {};
    std::vector<uint16_t> words = {
        0x000, 0x3FF, 0x3FF, WithParity(kDid), WithParity(kSdid), WithParity(static_cast<uint8_t>(cdp.size())),
    };
    words.reserve(words.size() + cdp.size() + 1);
    for (const uint8_t byte : cdp) words.push_back(WithParity(byte));
    // The sum starts at the DID, after the flag words. Bit 9 of the summed words adds only
    // multiples of 0x200, which WordOf masks off.
    words.push_back(WordOf(std::accumulate(words.begin() + kFlagWords, words.end(), 0U)));
    return words;
}

std::vector<uint16_t> CdpEncoder::Encode(uint32_t _c608, double _framesPerSecond) {
    const std::optional<CdpRate> rate = MCC::GetCDPRate(_framesPerSecond);
    if (!rate) return {};
    // The rate is checked before this line, so a refused rate uses up no sequence number.
    return Wrap(MCC::CreateCDPFromC608(WithNullsForMissingPairs(_c608), m_counter++, *rate));
}

}  // namespace kx
