// The media records as texts, for users and for the log. Any thread may call these, with any field values.
#pragma once

#include <kestrix/media.h>

#include <string>

namespace kx {

// For users: "HD1080-50i HDYC 1920x1080@25.00iT 16:9" and "48000 Hz, 2 Ch, 24-bit".
std::wstring VidProps2Str(const VidProps& _props);
std::wstring AudProps2Str(const AudProps& _props);

// For the log.
std::wstring VidProps2DebugStr(const VidProps& _props);
std::wstring AudProps2DebugStr(const AudProps& _props);
std::wstring FrameTime2Str(const MFrameTime& _time);

// Seconds, milliseconds and, unless they are 0, units of 100 ns: "1.234'5678".
std::wstring Time2Str(int64_t _time);

// "10:00:00;02", followed by ".0" or ".1" when it counts fields and `_showField` is set.
std::wstring Timecode2Str(const MTimecode& _timecode, bool _showField = true);

// The short codes of which the log's texts are made.
const wchar_t* InterlaceCode(int _interlace) noexcept;
const wchar_t* AspectModeCode(uint32_t _aspectMode) noexcept;
const wchar_t* DXGIFormat2Str(uint8_t _format) noexcept;
const wchar_t* DXGIFormat2StrOrEmpty(uint8_t _format) noexcept;

}  // namespace kx
