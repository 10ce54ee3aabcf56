// A buffer of fixed size, read and written as big-endian bit fields through one cursor.
// It never fails: past the end it reads zeros and writes nothing. It has no lock: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kx {

class KXBitstream {
public:
    static constexpr size_t kString32Bytes = 32;

    // A stream to read: a copy of the data.
    explicit KXBitstream(std::span<const uint8_t> _data);
    // A stream to write: that many zero bytes.
    explicit KXBitstream(size_t _byteCount);

    // Positions and lengths are in bits.
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_bytes.size() * 8 - m_position; }
    void Seek(size_t _position);

    // A field that the end cuts short gives the bits that are left, right-aligned. One of more than 64 bits
    // gives its first 64.
    uint64_t GetBits(size_t _bits, bool _advance = true);
    // Packs bits into the buffer, a last incomplete byte right-aligned. Returns the number of bits taken.
    size_t GetBytes(std::span<uint8_t> _buffer, size_t _bits);

    // Writes the low bits of the value. Of a field that does not fit, the high bits are written and an assertion is
    // reported. Returns the number of bits written.
    size_t PutBits(uint64_t _value, size_t _bits);
    // Writes the low byte of the first 32 characters, filled up with zeros.
    void PutString32(std::wstring_view _text);

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

}  // namespace kx
