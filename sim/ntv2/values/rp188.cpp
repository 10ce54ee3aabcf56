#include <cstdio>

#include "ntv2rp188.h"

namespace {

constexpr ULWord kNoTimecode = 0xFFFFFFFF;
constexpr ULWord kDropFrameBit = 1U << 10;
constexpr ULWord kSecondOfPairBit = 1U << 27;

struct Counting {
    ULWord framesPerSecond;
    // Left out at the start of each minute but the tenth.
    ULWord droppedFrames;
    // What the third and fourth binary groups say of the rate, as two decimal digits.
    ULWord statedRate;

    // The frame field counts to 39, so faster timecodes count pairs of frames and flag the second of each.
    bool CountsPairs() const { return framesPerSecond > 30; }
    // SMPTE ST 12-1 moves that flag to the high word for the 25-frame family.
    ULWord NTV2_RP188::*PairWord() const { return framesPerSecond % 25 == 0 ? &NTV2_RP188::fHi : &NTV2_RP188::fLo; }
};

// In the order of TimecodeFormat.
constexpr Counting kCountings[] = {
    {30, 0, 0}, {24, 0, 24}, {25, 0, 25}, {30, 0, 30}, {30, 2, 30}, {48, 0, 50}, {50, 0, 50}, {60, 0, 60}, {60, 4, 60},
};

// A number's units take one nibble and its tens the next but one; binary groups lie between.
struct Field {
    int shift;
    ULWord tensMask;

    ULWord Pack(ULWord _value) const { return (_value % 10 | (_value / 10 & tensMask) << 8) << shift; }
    ULWord Units(ULWord _word) const { return _word >> shift & 0xF; }
    ULWord Tens(ULWord _word) const { return _word >> (shift + 8) & tensMask; }
    // A digit that is not decimal reads as 0.
    ULWord Unpack(ULWord _word) const { return 10 * Tens(_word) + (Units(_word) < 10 ? Units(_word) : 0); }
};

constexpr Field kFrames{0, 0x3};
constexpr Field kSeconds{16, 0x7};
constexpr Field kMinutes{0, 0x7};
constexpr Field kHours{16, 0x3};
constexpr Field kStatedRate{20, 0xF};

}  // namespace

CRP188::CRP188(const NTV2_RP188& _registers, TimecodeFormat _format) {
    SetRP188(_registers, _format);
}

CRP188::CRP188(ULWord _frames, ULWord _seconds, ULWord _minutes, ULWord _hours, TimecodeFormat _format) {
    SetRP188(_frames, _seconds, _minutes, _hours, _format);
}

void CRP188::SetRP188(const NTV2_RP188& _registers, TimecodeFormat _format) {
    if (_format != kTCFormatUnknown) m_format = _format;
    if (_registers.fDBB == kNoTimecode) return;

    const Counting& counting = kCountings[m_format];
    m_registers = _registers;
    m_frames = kFrames.Unpack(_registers.fLo);
    if (counting.CountsPairs()) {
        const ULWord pairs = 10 * kFrames.Tens(_registers.fLo) + kFrames.Units(_registers.fLo);
        m_frames = 2 * pairs + ((_registers.*counting.PairWord() & kSecondOfPairBit) != 0 ? 1 : 0);
    }
    m_seconds = kSeconds.Unpack(_registers.fLo);
    m_minutes = kMinutes.Unpack(_registers.fHi);
    m_hours = kHours.Unpack(_registers.fHi);

    char text[48];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u%c%02u", m_hours, m_minutes, m_seconds, DropFrame() ? ';' : ':',
                  m_frames);
    m_text = text;
}

void CRP188::SetRP188(ULWord _frames, ULWord _seconds, ULWord _minutes, ULWord _hours, TimecodeFormat _format) {
    if (_format != kTCFormatUnknown) m_format = _format;
    const Counting& counting = kCountings[m_format];

    _seconds += _frames / counting.framesPerSecond;
    _minutes += _seconds / 60;
    _hours += _minutes / 60;
    _frames %= counting.framesPerSecond;
    _seconds %= 60;
    _minutes %= 60;
    _hours %= 24;
    if (_seconds == 0 && _minutes % 10 != 0) _frames = std::max(_frames, counting.droppedFrames);

    NTV2_RP188 registers(0, kSeconds.Pack(_seconds), kHours.Pack(_hours) | kMinutes.Pack(_minutes));
    registers.fLo |= kFrames.Pack(counting.CountsPairs() ? _frames / 2 : _frames);
    registers.fLo |= kStatedRate.Pack(counting.statedRate);
    if (counting.droppedFrames != 0) registers.fLo |= kDropFrameBit;
    if (counting.CountsPairs() && _frames % 2 != 0) registers.*counting.PairWord() |= kSecondOfPairBit;
    SetRP188(registers);
}

bool CRP188::GetRP188Frms(ULWord& _frames) const {
    _frames = m_frames;
    return m_registers.IsValid();
}

bool CRP188::GetRP188Secs(ULWord& _seconds) const {
    _seconds = m_seconds;
    return m_registers.IsValid();
}

bool CRP188::GetRP188Mins(ULWord& _minutes) const {
    _minutes = m_minutes;
    return m_registers.IsValid();
}

bool CRP188::GetRP188Hrs(ULWord& _hours) const {
    _hours = m_hours;
    return m_registers.IsValid();
}

bool CRP188::GetRP188Reg(NTV2_RP188& _registers) const {
    _registers = m_registers;
    return m_registers.IsValid();
}

bool CRP188::DropFrame() {
    return m_registers.IsValid() && (m_registers.fLo & kDropFrameBit) != 0;
}
