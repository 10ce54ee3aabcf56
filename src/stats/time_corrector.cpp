/*
 * Places each frame on the output line by adding an offset to its start. UpdateOffset first
 * decides whether the current offset still fits or must be replaced, and CalcTime then notes where
 * the following frame should start, which is what the next decision is measured against. A frame
 * without times skips the offset and moves the line on by one duration.
 */
#include "stats/time_corrector.h"

#include "base/numbers.h"
#include "log/log.h"
#include "media/media_text.h"
#include "media/video_format.h"
#include "stats/ticks.h"

#include <cmath>

namespace kx {
namespace {

// Within 10 ms the offset is kept, so small irregularities in the incoming times show in the
// output unchanged.
constexpr double kMaxDrift = 10 * kTicksPerMs;
constexpr double kFallbackDuration = kTicksPerSecond / 60.0;

// The distance between two starts may stand in for an unknown duration when it lies between these.
constexpr int64_t kMinStep = kTicksPerMs;
constexpr int64_t kMaxStep = 150 * kTicksPerMs;

// A frame's own length is believed when it lies between these.
constexpr int64_t kMinLength = kTicksPerMs / 10;
constexpr int64_t kMaxLength = 10 * kTicksPerSecond;

int64_t Truncated(double _ticks) {
    return RoundToInt64(std::trunc(_ticks));
}

}  // namespace

CorrectedTime MTimeCorrector::CalcTime(const VidProps* _video, const MFrameTime* _time) {
    const double duration = FrameDuration(_video, _time);
    // An all-zero record means no times. A real frame at 0 is told apart by its stop or its flags.
    if (!_time || (_time->start == 0 && _time->stop == 0 && _time->flags == 0)) {
        const int64_t start = RoundToInt64(m_dblLast);
        // The sum keeps its fraction, so rounding errors do not add up. With the fallback duration
        // the starts are 0, 166667, 333333 and 500000.
        m_dblLast += duration;
        return {start, RoundToInt64(m_dblLast)};
    }

    // Must come before the addition below, since it sets the offset on the first frame.
    const Rebase rebase = UpdateOffset(*_time);
    const int64_t start = TicksPlus(_time->start, m_rtOffset.value_or(0));
    const int64_t length = TicksMinus(_time->stop, _time->start);
    const int64_t next = length > kMinLength && length < kMaxLength
                             ? TicksPlus(start, length)
                             : RoundToInt64(static_cast<double>(start) + duration);
    m_dblLastOut = static_cast<double>(start);
    m_dblLast = static_cast<double>(next);
    return {start, next, rebase};
}

void MTimeCorrector::ResetTime() {
    KX_LOG(kLogTrace, L"MTimeCorrector(%08X)::ResetTime( Last:%s->%s Offset:%s->NULL )\n", PtrToUlong(this),
           Time2Str(Truncated(m_dblLast)).c_str(), Time2Str(0).c_str(),
           m_rtOffset ? Time2Str(*m_rtOffset).c_str() : L"NULL");
    *this = {};
}

double MTimeCorrector::FrameDuration(const VidProps* _video, const MFrameTime* _time) const {
    // The nominal rate comes first, then a plausible distance between starts, then a sixtieth of a
    // second. The result is above zero in every case, so a frame without times still moves the
    // line.
    if (const double nominal = _video ? Rate2FrameDuration(_video->rate, 0) : 0; nominal > 0) return nominal;
    if (_time && m_dblLastOut != m_dblLast) {
        const int64_t step = TicksMinus(_time->start, Truncated(m_dblLastOut));
        if (step > kMinStep && step < kMaxStep) return static_cast<double>(step);
    }
    return kFallbackDuration;
}

Rebase MTimeCorrector::UpdateOffset(const MFrameTime& _time) {
    const bool isBreak = (_time.flags & kFrameBreak) != 0;
    const bool isNewTime = (_time.flags & kFrameNewTime) != 0;
    const int64_t last = Truncated(m_dblLast);
    if (m_rtOffset && !isBreak) {
        const int64_t start = TicksPlus(_time.start, *m_rtOffset);
        // Compared as doubles, because the absolute value of a wrapped 64-bit difference could
        // overflow.
        if (std::abs(static_cast<double>(start) - m_dblLast) > kMaxDrift) {
            KX_LOG(kLogTrace,
                   L"MTimeCorrector(%08X)::CalcTime(In:%s..%s Break:%d Last:%s) TOO BIG DIFF - RESET [TIME]\n",
                   PtrToUlong(this), Time2Str(_time.start).c_str(), Time2Str(_time.stop).c_str(), isBreak,
                   Time2Str(last).c_str());
        } else if (!isNewTime) {
            KX_LOG(kLogTrace,
                   L"MTimeCorrector(%08X)::CalcTime(NORMAL In:%s..%s Last:%s Break:%d Offset:%s Out:%s) [TIME]\n",
                   PtrToUlong(this), Time2Str(_time.start).c_str(), Time2Str(_time.stop).c_str(),
                   Time2Str(last).c_str(), isBreak, Time2Str(*m_rtOffset).c_str(), Time2Str(start).c_str());
            return Rebase::None;
        }
    }

    // Has to be read before the new offset is stored.
    const bool isFirst = !m_rtOffset;
    // Puts this frame exactly where the line had arrived. If 800000 is expected and a frame jumps
    // to 9000000, the offset becomes -8200000 and the output goes on at 800000.
    const int64_t offset = TicksMinus(last, _time.start);
    m_rtOffset = offset;
    KX_LOG(kLogTrace,
           L"MTimeCorrector(%08X)::CalcTime(%ws In:%s..%s Last:%s Break:%d Offset:%s Out:%s) UPDATE OFFSET [TIME]\n",
           PtrToUlong(this), isBreak ? L"BREAK" : L"", Time2Str(_time.start).c_str(), Time2Str(_time.stop).c_str(),
           Time2Str(last).c_str(), isBreak, Time2Str(offset).c_str(), Time2Str(last).c_str());
    if (isFirst) return Rebase::FirstFrame;
    if (isBreak) return Rebase::Break;
    return isNewTime ? Rebase::NewTime : Rebase::Jump;
}

}  // namespace kx
