// A timecode, converted between its numbers, its text and the board's registers. A plain value.
#pragma once

#include <string>

#include "ntv2publicinterface.h"

enum TimecodeFormat {
    kTCFormatUnknown,
    kTCFormat24fps,
    kTCFormat25fps,
    kTCFormat30fps,
    kTCFormat30fpsDF,
    kTCFormat48fps,
    kTCFormat50fps,
    kTCFormat60fps,
    kTCFormat60fpsDF,
};

// The getters fail until a timecode has been set. Setting one with the unknown format keeps the last format.
class AJAExport CRP188 {
public:
    CRP188() = default;
    CRP188(const NTV2_RP188& _registers, TimecodeFormat _format = kTCFormat30fps);
    CRP188(ULWord _frames, ULWord _seconds, ULWord _minutes, ULWord _hours, TimecodeFormat _format = kTCFormat30fps);

    // Registers whose DBB word is all ones are ignored.
    void SetRP188(const NTV2_RP188& _registers, TimecodeFormat _format = kTCFormatUnknown);
    // Numbers that are too large carry over, and a frame that drop-frame counting leaves out becomes the next one.
    void SetRP188(ULWord _frames, ULWord _seconds, ULWord _minutes, ULWord _hours,
                  TimecodeFormat _format = kTCFormatUnknown);

    bool GetRP188Frms(ULWord& _frames) const;
    bool GetRP188Secs(ULWord& _seconds) const;
    bool GetRP188Mins(ULWord& _minutes) const;
    bool GetRP188Hrs(ULWord& _hours) const;
    bool GetRP188Reg(NTV2_RP188& _registers) const;
    // "hh:mm:ss:ff", with a semicolon before the frames of a drop-frame timecode.
    const char* GetRP188CString() const { return m_text.c_str(); }
    // Not const in the SDK either.
    bool DropFrame();

private:
    TimecodeFormat m_format = kTCFormatUnknown;
    NTV2_RP188 m_registers;
    ULWord m_frames = 0;
    ULWord m_seconds = 0;
    ULWord m_minutes = 0;
    ULWord m_hours = 0;
    std::string m_text;
};
