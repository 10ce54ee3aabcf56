// The user data of one ancillary packet while the builder writes it. It holds no more than a packet can carry but
// counts on, so a message that is too long is known as such and never cut. One thread at a time.
#pragma once

#include "scte104/bitstream.h"
#include "scte104/operations.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace kx::scte104 {

class Payload {
public:
    // A count or length whose value is known only when what it describes has been written.
    struct Slot {
        size_t position = 0;
        size_t bits = 0;
    };

    size_t ByteCount() const { return m_bitCount / 8; }
    bool IsTooLong() const { return ByteCount() > kMaxPayloadBytes; }

    void Put(uint64_t _value, size_t _bits);
    void PutName(std::wstring_view _text);
    // A text of odd length counts as if it began with a 0.
    void PutHexText(std::wstring_view _text);

    Slot Reserve(size_t _bits);
    void Fill(Slot _slot, uint64_t _value);

    // Takes back all that was written after the first so many bytes.
    void Truncate(size_t _byteCount) { m_bitCount = _byteCount * 8; }

    std::vector<uint8_t> Bytes();

private:
    // Moves the stream to the slot. False when the slot lies beyond it.
    bool MoveTo(Slot _slot);

    KXBitstream m_stream{kMaxPayloadBytes};
    size_t m_bitCount = 0;
};

}  // namespace kx::scte104
