// Turns the times that frames arrive with into one continuous time line from 0, by an offset that is taken anew after
// every break or jump. It has no lock: its owner serialises every call.
#pragma once

#include <kestrix/media.h>

#include <cstdint>
#include <optional>

namespace kx {

// Why the offset was taken anew.
enum class Rebase { None, FirstFrame, Break, NewTime, Jump };

struct CorrectedTime {
    int64_t start = 0;
    int64_t next = 0;  // where the following frame is expected
    Rebase rebase = Rebase::None;
};

class MTimeCorrector {
public:
    // Either record may be null. A frame without times continues the line by one frame's duration.
    CorrectedTime CalcTime(const VidProps* _video, const MFrameTime* _time);
    void ResetTime();

private:
    double FrameDuration(const VidProps* _video, const MFrameTime* _time) const;
    Rebase UpdateOffset(const MFrameTime& _time);

    std::optional<int64_t> m_rtOffset;
    double m_dblLast = 0;     // where the next frame is expected
    double m_dblLastOut = 0;  // where the previous one started
};

}  // namespace kx
