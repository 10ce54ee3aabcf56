/*
 * Joins short pieces of text, which helpers derive from the record's flags; a helper returns an
 * empty text when nothing applies.
 */
#include "stats/timecode_info.h"

#include "base/format.h"
#include "media/media_text.h"
#include "media/timecode.h"

namespace kx {
namespace {

// The field flag doubles the base, so base 25 reads 50. If several base flags are set, the first
// one tested wins.
std::wstring RateText(uint32_t _flags) {
    const int perBase = _flags & kTimecodeField ? 2 : 1;
    if (_flags & kTimecodeBase30) return std::to_wstring(30 * perBase);
    if (_flags & kTimecodeBase25) return std::to_wstring(25 * perBase);
    if (_flags & kTimecodeBase24) return std::to_wstring(24 * perBase);
    return {};
}

const wchar_t* SourceText(uint32_t _flags) {
    if (_flags & kTimecodeFromSource) return L"SRC ";
    if (_flags & kTimecodeFromUser) return L"USER ";
    if (_flags & kTimecodeFromTime) return L"TIME ";
    if (_flags & kTimecodeFromSyncTime) return L"SYNC-TIME ";
    return L"";
}

// User bits are shown whatever their value. A plain count appears only when it differs from the
// frame number worked out from the timecode, as it would otherwise say the same thing twice.
std::wstring CountText(const MTimecode& _timecode, int _frameNumber) {
    if (_timecode.flags & kTimecodeUserBits) return Format(L"UserBits:0x%08X", _timecode.frameCount);
    return _timecode.frameCount != _frameNumber ? Format(L"ExtCnt:%d", _timecode.frameCount) : std::wstring();
}

}  // namespace

std::wstring TimecodeInfo2Str(const MTimecode* _timecode) {
    if (!_timecode) return L"NULL";
    const uint32_t flags = _timecode->flags;
    if (flags & kTimecodeInvalid) return L"no";
    const int frameNumber = Timecode2Frames(*_timecode);
    return Format(L"%ws (%d) %ws%ws %ws%ws", Timecode2Str(*_timecode), frameNumber, RateText(flags),
                  flags & kTimecodeDropFrame ? L"DF" : L"NDF", SourceText(flags), CountText(*_timecode, frameNumber));
}

}  // namespace kx
