/*
 * Walks the buffer from packet to packet and collects views of them, moving on by one byte
 * wherever no header starts.
 */
#include "capture/anc_packets.h"

namespace kx {
namespace {

// The bytes of a packet's header. The payload and one byte of checksum follow.
enum Header : size_t { kStartAt, kFlagsAt, kLineAt, kDidAt, kSdidAt, kCountAt, kHeaderBytes };

constexpr uint8_t kStart = 0xFF;
constexpr uint8_t kAlwaysSet = 0x80;
constexpr uint8_t kRaw = 0x40;
constexpr uint8_t kHorizontal = 0x10;
constexpr uint8_t kLineBits = 0x7F;

}  // namespace

std::vector<AncPacket> FindAncPackets(std::span<const uint8_t> _buffer) {
    std::vector<AncPacket> packets;
    for (size_t position = 0; position + kHeaderBytes <= _buffer.size();) {
        const std::span<const uint8_t> rest = _buffer.subspan(position);
        const uint8_t flags = rest[kFlagsAt];
        if (rest[kStartAt] != kStart || !(flags & kAlwaysSet) || rest[kDidAt] == 0 || rest[kSdidAt] == 0) {
            ++position;
            continue;
        }
        // A payload that would run past the buffer ends the search; the packets found before it
        // are still returned.
        if (kHeaderBytes + rest[kCountAt] > rest.size()) break;
        packets.push_back({rest[kLineAt] & kLineBits, (flags & kHorizontal) != 0, (flags & kRaw) != 0, rest[kDidAt],
                           rest[kSdidAt], rest.subspan(kHeaderBytes, rest[kCountAt])});
        // With a count of 3 the step is 6 + 3 + 1 = 10 bytes. It can pass the end when the buffer
        // stops right after a payload, and the loop condition then ends the walk.
        position += kHeaderBytes + rest[kCountAt] + 1;
    }
    return packets;
}

}  // namespace kx
