// How regularly frames leave the device: the intervals between them and their offsets from real time, over the latest
// 128 frames. It has no lock: its owner serialises every call.
#pragma once

#include "props/node.h"
#include "stats/sliding_window.h"

#include <cstdint>
#include <optional>

namespace kx {

// One frame as it left. Times count 100 ns.
struct OutputFrame {
    int64_t start = 0;       // on the corrected time line
    int64_t sentAt = 0;      // on the output clock
    int64_t syncOffset = 0;  // the frame's own start less real time
    double videoRate = 0;
};

class OutputTiming {
public:
    void OnFrame(XMLParse::XMLNodeImpl& _node, const OutputFrame& _frame);
    void Reset();

private:
    static constexpr size_t kMaxFrames = 128;

    void WriteWindows(XMLParse::XMLNodeImpl& _node) const;
    void WriteDesiredRate(XMLParse::XMLNodeImpl& _node) const;

    std::optional<int64_t> m_previousSentAt;
    SlidingWindow<double, kMaxFrames> m_intervals;
    SlidingWindow<double, kMaxFrames> m_syncOffsets;
    SlidingWindow<int64_t, kMaxFrames> m_starts;
};

}  // namespace kx
