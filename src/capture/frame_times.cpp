/*
 * Gives a frame its start, stop and timecode from its number, with the board's timecode in place
 * of the counted one when the caller has it.
 */
#include "capture/frame_times.h"

#include "base/clock.h"
#include "base/numbers.h"
#include "media/timecode.h"
#include "media/video_format.h"

namespace kx {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

}  // namespace

FrameTimes::FrameTimes(double _rate) noexcept : m_rate(_rate), m_duration(Rate2FrameDuration(_rate, 0)) {}

MFrameTime FrameTimes::TimeOf(int64_t _frame, CRP188* _fromBoard, int64_t _localFileTime) {
    // The stop uses the formula of the next frame's start, so neighbours meet without a gap and
    // rounding does not add up: at 400000 ticks a frame, frame 2 runs from 800000 to 1200000.
    return {.start = RoundToInt64(static_cast<double>(_frame) * m_duration),
            .stop = RoundToInt64(static_cast<double>(_frame + 1) * m_duration),
            .timecode = _fromBoard ? BoardTimecode(*_fromBoard) : CountedTimecode(_frame, _localFileTime),
            .flags = kFrameLive};
}

MTimecode FrameTimes::BoardTimecode(CRP188& _timecode) const {
    const auto field = [&](auto _getter) {
        ULWord value = 0;
        (_timecode.*_getter)(value);
        return static_cast<int>(value);
    };
    uint32_t flags = Frames2Timecode(0, m_rate).flags | kTimecodeFromSource;
    // The board's drop-frame bit counts only at a rate whose timecode has the base of 30.
    if (_timecode.DropFrame() && (flags & kTimecodeBase30)) flags |= kTimecodeDropFrame;
    return {field(&CRP188::GetRP188Hrs), field(&CRP188::GetRP188Mins), field(&CRP188::GetRP188Secs),
            field(&CRP188::GetRP188Frms), flags};
}

MTimecode FrameTimes::CountedTimecode(int64_t _frame, int64_t _localFileTime) {
    const int64_t labelsPerSecond = RoundToInt64(m_rate);
    // This also keeps the modulo below from dividing by zero.
    if (labelsPerSecond < 1) return {.flags = kTimecodeInvalid};
    // The clock counts only for the first counted frame. At 25 frames, frame 10 at 01:00:00.4
    // gives 90000 + 10 - 10 = 90000, and later labels follow from the frame number alone.
    if (!m_labelOfFrame0) {
        const int64_t second = _localFileTime / kTicksPerSecond % kSecondsPerDay;
        const int64_t frames = RoundToInt64(static_cast<double>(_localFileTime % kTicksPerSecond) / m_duration);
        m_labelOfFrame0 = second * labelsPerSecond + frames - _frame;
    }
    // The labels start again at midnight, after 86400 * 25 = 2160000 of them at 25 frames.
    return Frames2Timecode(static_cast<int>((*m_labelOfFrame0 + _frame) % (kSecondsPerDay * labelsPerSecond)), m_rate);
}

}  // namespace kx
