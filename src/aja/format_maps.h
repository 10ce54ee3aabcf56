// Between the module's formats and the board's. What has no counterpart gives the other side's "none".
// Any thread may call these.
#pragma once

#include <cstdint>
#include <string_view>

#include "com/windows.h"

#include <kestrix/media.h>
#include <ntv2enums.h>
#include <ntv2rp188.h>

namespace kx {

// Takes a VidProps::videoFormat; one with flags has no counterpart.
// 4K is one image on a board with 12G routing and four quadrants on any other. Interlaced 4K is played as progressive.
NTV2VideoFormat VideoFormat2NTV2(uint32_t _format, NTV2DeviceID _device);
eMVideoFormat NTV2Format2VideoFormat(NTV2VideoFormat _format);

// Folded, 60, 59.94 and 50 count as 30, 29.97 and 25, with which they can share a board.
enum class RateFolding { Exact, Folded };

// Frames, not fields. A level B format counts at half its picture rate.
NTV2FrameRate NTV2Format2FrameRate(NTV2VideoFormat _format, RateFolding _folding);

// Replaces the format by that of a picture made of four such pictures. False when there is none.
bool NTV2Format2Square(NTV2VideoFormat& _format);

TimecodeFormat NTV2FrameRate2TimecodeFormat(NTV2FrameRate _rate);

// A pixel format without a FourCC is reported as an assertion.
uint32_t Pixel2FCC(NTV2FrameBufferFormat _format, bool _standardDefinition);
NTV2FrameBufferFormat FourCC2NTV2PixelFormat(uint32_t _fourCC);

// The texts of the playout statistics. Only what a reference input can carry has a name; all else is "none".
std::wstring_view NTV2RefSource2Str(NTV2ReferenceSource _source);
std::wstring_view NTV2Format2Str(NTV2VideoFormat _format);

}  // namespace kx
