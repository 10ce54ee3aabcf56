// The names of the capture object's own settings. docs/reference.md says what they do.
#pragma once

#include <string_view>

namespace kx {

inline constexpr std::wstring_view kLineInProperty = L"line-in";
inline constexpr std::wstring_view kCaptureCcProperty = L"capture_cc";
inline constexpr std::wstring_view kCaptureVancProperty = L"capture_vanc";
inline constexpr std::wstring_view kCaptureHancProperty = L"capture_hanc";
inline constexpr std::wstring_view kFullCloseProperty = L"aja.full_close";

}  // namespace kx
