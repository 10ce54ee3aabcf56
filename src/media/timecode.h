// Between a timecode and its frame number. Above 45 frames a second a timecode counts pairs of frames, and a flag
// tells the two apart. Any thread may call these.
#pragma once

#include <kestrix/media.h>

namespace kx {

// -1 for an invalid timecode. Without a rate, the timecode's own flags give it.
int Timecode2Frames(const MTimecode& _timecode, double _rate = 0.0) noexcept;

// Never drop-frame, and the hours do not wrap. Invalid for a negative number.
MTimecode Frames2Timecode(int _frame, double _rate) noexcept;

}  // namespace kx
