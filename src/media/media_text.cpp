#include "media/media_text.h"

#include <algorithm>
#include <cstdlib>

#include "base/clock.h"
#include "base/format.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/video_props.h"

namespace kx {
namespace {

constexpr const wchar_t* kDisabled = L"<None>";
constexpr const wchar_t* kUnspecified = L"<Auto/Not Specified>";

// From the highest bit to the last one that is set.
std::wstring MaskBits(uint32_t _mask) {
    std::wstring bits;
    for (; _mask != 0; _mask <<= 1) bits += _mask >> 31 ? L'1' : L'0';
    return bits;
}

}  // namespace

std::wstring VidProps2Str(const VidProps& _props) {
    const VidProps props = VidProps_Normalized(_props);
    if (props.videoFormat == eMVF_Disabled) return kDisabled;
    if (!VidProps_IsSet(props)) return kUnspecified;
    KX_ASSERT_TEXT(_props.eInterlace <= eMI_OneField, "_pVidProps->eInterlace <= eMI_OneField");

    std::wstring text;
    const VideoFormatRow& row = VideoFormat_GetRow(props.videoFormat);
    if (row.format != eMVF_Custom) text = row.displayName;
    if (props.videoFormat != eMVF_Custom) text += L' ';
    if (props.fourCC != 0) text += FourCCToText(props.fourCC) + L' ';
    text += Format(L"%dx%d@%.2f", props.width, props.height, props.rate);
    if (props.eInterlace != eMI_Auto) text += InterlaceCode(_props.eInterlace);
    if (props.aspectX != 0) text += Format(L" %d:%d", props.aspectX, props.aspectY);
    return text;
}

std::wstring AudProps2Str(const AudProps& _props) {
    if (_props.channels < 0) return kDisabled;
    if (!AudProps_IsValid(_props)) return kUnspecified;
    return Format(L"%d Hz, %d Ch, %d-bit%ws", _props.sampleRate, _props.channels, std::abs(_props.bitsPerSample),
                  _props.bitsPerSample < 0 ? L" (float)" : L"");
}

std::wstring VidProps2DebugStr(const VidProps& _props) {
    if (VidProps_IsBlank(_props)) return {};
    std::wstring text = Format(L"%d(%d)x%d(%ws)@%.3f%ws", _props.width, _props.nRowBytes, _props.height,
                               FourCCToText(_props.fourCC), _props.rate, InterlaceCode(_props.eInterlace));
    if (_props.aspectX != 0 && _props.aspectY != 0) {
        text += Format(L" (%d:%d%ws)", _props.aspectX, _props.aspectY, AspectModeCode(_props.aspectMode));
    }
    if (_props.gpuFormat != 0) {
        text += Format(L" GPU:%ws%ws", DXGIFormat2Str(static_cast<uint8_t>(_props.gpuFormat & kGpuFormatMask)),
                       _props.gpuFormat & kGpuDoubleTexture ? L" x2" : L"");
    }
    return text;
}

std::wstring AudProps2DebugStr(const AudProps& _props) {
    if (_props.channels < 1 && _props.sampleRate < 1 && _props.bitsPerSample == 0) {
        return _props.channels < 0 ? L"disabled" : L"";
    }
    return Format(L"%d,%d,%I64d%ws:%ws", _props.channels, _props.sampleRate, std::abs(int64_t{_props.bitsPerSample}),
                  _props.bitsPerSample < 1 ? L"f" : L"i", MaskBits(_props.channelMask));
}

std::wstring FrameTime2Str(const MFrameTime& _time) {
    return Format(L"%ws..%ws(%ws)F%05X", Time2Str(_time.start), Time2Str(_time.stop), Timecode2Str(_time.timecode),
                  _time.flags);
}

std::wstring Time2Str(int64_t _time) {
    if (_time == INT64_MIN) return L"-";
    if (_time == INT64_MAX) return L"*";
    const int64_t ticks = std::abs(_time);
    std::wstring text =
        Format(L"%ws%I64d.%03I64d", _time < 0 ? L"-" : L"", ticks / kTicksPerSecond, ticks / kTicksPerMs % 1000);
    if (ticks % kTicksPerMs != 0) text += Format(L"'%04I64d", ticks % kTicksPerMs);
    return text;
}

std::wstring Timecode2Str(const MTimecode& _timecode, bool _showField) {
    std::wstring text = Format(L"%02d:%02d:%02d%ws%02d", _timecode.hours, _timecode.minutes, _timecode.seconds,
                               _timecode.flags & kTimecodeDropFrame ? L";" : L":", _timecode.frames);
    // The lowest of these four bits says that fields are counted; the others hold the field's number plus one.
    const int fieldBits = static_cast<int>(_timecode.flags / kTimecodeField & 0xF);
    if (_showField && fieldBits != 0) text += Format(L".%d", std::max((fieldBits & ~1) - 1, 0));
    return text;
}

const wchar_t* InterlaceCode(int _interlace) noexcept {
    constexpr const wchar_t* kCodes[] = {L"A", L"iT", L"iB", L"p", L"INV", L"OF", L"ER"};
    return kCodes[std::min<size_t>(static_cast<unsigned>(_interlace), std::size(kCodes) - 1)];
}

const wchar_t* AspectModeCode(uint32_t _aspectMode) noexcept {
    constexpr const wchar_t* kCodes[] = {L"", L"I", L"L", L"C", L"N"};
    return kCodes[std::min<size_t>(_aspectMode, std::size(kCodes) - 1)];
}

}  // namespace kx
