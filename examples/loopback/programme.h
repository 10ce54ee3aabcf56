// A test programme: moving bars with a tone, timecode, captions, and a cue each second. All of a frame follows from its
// number, which the picture carries, so whoever receives one can tell whether it is whole. Any thread may call it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "host.h"

class Programme {
public:
    explicit Programme(const VidProps& _video);

    int FramesPerSecond() const { return m_framesPerSecond; }

    ComPtr<IKXFrame> MakeFrame(IKXFactory& _runtime, int _number) const;

    // Nothing for a picture that is not the programme's.
    static std::optional<int> NumberOf(IKXFrame& _frame);
    // Has sound, all of it zero. The programme's tone is never silent for a whole frame.
    static bool IsSilent(IKXFrame& _frame);

    // The first thing that differs from what was sent as `_number`, or null.
    const char* FindDamage(IKXFrame& _frame, int _number) const;

private:
    std::span<const BYTE> RowOf(int _number, int _line) const;
    int64_t FirstSampleOf(int _number) const;
    MTimecode TimecodeOf(int _number) const;
    bool HasCue(int _number) const { return _number % m_framesPerSecond == 0; }

    bool IsPictureWhole(const MFrameInfo& _info, int _number) const;
    bool IsToneWhole(const MFrameInfo& _info, int _number) const;

    VidProps m_video;
    int m_framesPerSecond;
    std::vector<BYTE> m_bars;  // one row, twice over
};
