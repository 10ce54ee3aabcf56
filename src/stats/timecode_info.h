// A timecode with all that its flags say, as one line for the statistics. Any thread.
#pragma once

#include <kestrix/media.h>

#include <string>

namespace kx {

// "10:00:00:05 (900005) 25NDF SRC UserBits:0x12345678"; "no" for an invalid record and "NULL" for none.
std::wstring TimecodeInfo2Str(const MTimecode* _timecode);

}  // namespace kx
