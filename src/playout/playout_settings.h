// The playout object's own settings. docs/reference.md says what they do. Any thread may call these.
#pragma once

#include <optional>

#include "aja/board_channel.h"
#include "props/node.h"

namespace kx {

inline constexpr std::wstring_view kLineOutProperty = L"line-out";
inline constexpr std::wstring_view kKeyingProperty = L"keying";
inline constexpr std::wstring_view kOutputVancProperty = L"output.vanc";
inline constexpr std::wstring_view kBufferMinProperty = L"output.buffer_min";
inline constexpr std::wstring_view kCcLineProperty = L"cc_line_sdi";
inline constexpr std::wstring_view kCcOutputProperty = L"cc_output";
inline constexpr std::wstring_view kCcClearProperty = L"cc_clear_on_breaks";
inline constexpr std::wstring_view kLevelBProperty = L"a2b.conversion";
inline constexpr std::wstring_view kBypassTimeoutProperty = L"bypass.frames_timeout";
inline constexpr std::wstring_view kBypass12Property = L"bypass12.enable";
inline constexpr std::wstring_view kBypass34Property = L"bypass34.enable";
inline constexpr std::wstring_view kTimingHorizProperty = L"timing.horiz";
inline constexpr std::wstring_view kTimingVertProperty = L"timing.vert";

constexpr int kDefaultCcLine = 9;
constexpr int kDefaultCcOutput = 7;
constexpr int kDefaultBypassTimeout = 30;

void SetPlayoutDefaults(XMLParse::XMLNodeImpl& _root);

// The SDI output that a channel plays on: its own, or the first when the board has none of that number.
NTV2Channel ConnectorOf(const BoardChannel& _board);

// Publishes the kinds of output that the board has as the options of "line-out".
void LineOutOptionsSet(XMLParse::XMLNodeImpl& _props, const BoardChannel& _board);

// The channel's SDI output while "line-out" is not set, and NTV2_OUTPUTDESTINATION_INVALID when it names none of the
// options that the board has.
NTV2OutputDestination GetLineOutDestination(XMLParse::XMLNodeImpl& _props, const BoardChannel& _board);

// Nothing when "ref-in" is missing or names no source.
std::optional<NTV2ReferenceSource> RefIn2NTV2RefSource(XMLParse::XMLNodeImpl& _props);

// Whether the board has the connector that the source names. The SDK names SDI 5 to 8 with a bit that only boards of
// more than four channels have, and elsewhere would lock the outputs to another source.
bool CanSelectReference(NTV2DeviceID _model, NTV2ReferenceSource _source);
}  // namespace kx
