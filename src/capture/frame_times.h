// The times and timecodes of the frames of one set-up, counted from 0. For the channel's capture thread.
#pragma once

#include <kestrix/media.h>

#include <optional>

#include <ntv2rp188.h>

namespace kx {

class FrameTimes {
public:
    explicit FrameTimes(double _rate) noexcept;

    // Without `_fromBoard`, the timecode is counted on from the time of day at which it was first missed.
    MFrameTime TimeOf(int64_t _frame, CRP188* _fromBoard, int64_t _localFileTime);

private:
    MTimecode BoardTimecode(CRP188& _timecode) const;
    MTimecode CountedTimecode(int64_t _frame, int64_t _localFileTime);

    double m_rate;
    double m_duration;  // 0 for a format without a rate
    std::optional<int64_t> m_labelOfFrame0;
};

}  // namespace kx
