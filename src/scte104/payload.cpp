#include "scte104/payload.h"

#include "base/text.h"

#include <algorithm>

namespace kx::scte104 {
namespace {

// Only the character's low byte counts, and what is no digit counts as 255.
unsigned HexDigit(wchar_t _character) {
    return static_cast<uint8_t>(HexDigitValue(static_cast<wchar_t>(_character & 0xFF)));
}

}  // namespace

void Payload::Put(uint64_t _value, size_t _bits) {
    Fill(Reserve(_bits), _value);
}

void Payload::PutName(std::wstring_view _text) {
    if (MoveTo(Reserve(KXBitstream::kString32Bytes * 8))) m_stream.PutString32(_text);
}

void Payload::PutHexText(std::wstring_view _text) {
    const size_t odd = _text.size() % 2;
    if (odd != 0) Put(HexDigit(_text[0]), 8);
    for (size_t i = odd; i < _text.size(); i += 2) Put(16 * HexDigit(_text[i]) + HexDigit(_text[i + 1]), 8);
}

Payload::Slot Payload::Reserve(size_t _bits) {
    const Slot slot{m_bitCount, _bits};
    m_bitCount += _bits;
    return slot;
}

void Payload::Fill(Slot _slot, uint64_t _value) {
    if (MoveTo(_slot)) m_stream.PutBits(_value, _slot.bits);
}

std::vector<uint8_t> Payload::Bytes() {
    std::vector<uint8_t> bytes(std::min(ByteCount(), kMaxPayloadBytes));
    m_stream.Seek(0);
    m_stream.GetBytes(bytes, bytes.size() * 8);
    return bytes;
}

bool Payload::MoveTo(Slot _slot) {
    m_stream.Seek(_slot.position);
    return _slot.bits <= m_stream.Remaining();
}

}  // namespace kx::scte104
