/*
 * Moves bit fields of any width between integers and a byte buffer, highest bit first and across
 * byte borders. Reads and writes share m_position and cut their length to Remaining(), which
 * relies on the cursor never passing the end.
 */
#include "scte104/bitstream.h"

#include "log/log.h"

#include <algorithm>

namespace kx {
namespace {

constexpr size_t kValueBits = 64;

constexpr uint8_t MaskOf(size_t _position) {
    // Position 10 is the third bit of its byte: 0x80 >> 2 = 0x20.
    return static_cast<uint8_t>(0x80U >> (_position % 8));
}

}  // namespace

KXBitstream::KXBitstream(std::span<const uint8_t> _data) : m_bytes(_data.begin(), _data.end()) {}

KXBitstream::KXBitstream(size_t _byteCount) : m_bytes(_byteCount) {}

void KXBitstream::Seek(size_t _position) {
    // Beyond the end, the unsigned subtraction in Remaining() would wrap to a huge number.
    m_position = std::min(_position, m_bytes.size() * 8);
}

uint64_t KXBitstream::GetBits(size_t _bits, bool _advance) {
    const size_t count = std::min(_bits, Remaining());
    const size_t end = m_position + std::min(count, kValueBits);
    uint64_t value = 0;
    for (size_t bit = m_position; bit < end; ++bit) {
        value = value << 1 | ((m_bytes[bit / 8] & MaskOf(bit)) != 0 ? 1U : 0U);
    }
    // Skips the whole field, even the part beyond 64 bits that was not returned.
    if (_advance) m_position += count;
    return value;
}

size_t KXBitstream::GetBytes(std::span<uint8_t> _buffer, size_t _bits) {
    const size_t count = std::min({_bits, Remaining(), _buffer.size() * 8});
    for (size_t taken = 0; taken < count; taken += 8) {
        // Taking 12 bits from AB CD stores AB and 0C.
        _buffer[taken / 8] = static_cast<uint8_t>(GetBits(std::min<size_t>(8, count - taken)));
    }
    return count;
}

size_t KXBitstream::PutBits(uint64_t _value, size_t _bits) {
    KX_ASSERT_TEXT(_bits <= Remaining(), "m_nPos + _nBits <= m_cbBitsream");
    const size_t count = std::min(_bits, Remaining());
    for (size_t i = 0; i < count; ++i, ++m_position) {
        // Counted from the full width, not from what fits: 0xAB as 8 bits with 4 left writes 0xA.
        // Bits above the 64th are written as zeros, since shifting that far is undefined.
        const size_t shift = _bits - 1 - i;
        const bool isSet = shift < kValueBits && (_value >> shift & 1) != 0;
        uint8_t& byte = m_bytes[m_position / 8];
        byte = static_cast<uint8_t>(isSet ? byte | MaskOf(m_position) : byte & ~MaskOf(m_position));
    }
    return count;
}

void KXBitstream::PutString32(std::wstring_view _text) {
    for (size_t i = 0; i < kString32Bytes; ++i) PutBits(i < _text.size() ? _text[i] : 0, 8);
}

}  // namespace kx
