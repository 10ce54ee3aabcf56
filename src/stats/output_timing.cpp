#include "stats/output_timing.h"

#include "base/numbers.h"
#include "log/log.h"
#include "media/media_text.h"
#include "media/video_format.h"
#include "stats/average_calc.h"
#include "stats/ticks.h"

#include <cmath>

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;

constexpr double kNoRate = -1;

void CountIrregularInterval(XMLNodeImpl& _node, int64_t _interval, double _videoRate) {
    const int64_t nominal = RoundToInt64(Rate2FrameDuration(std::abs(_videoRate), 0));
    const auto reaches = [&](double _frames) {
        return _interval >= RoundToInt64(static_cast<double>(nominal) * _frames);
    };
    if (reaches(2)) _node.IncrementAttribute(L"time_over_200");
    if (reaches(1.66666)) _node.IncrementAttribute(L"time_over_166");
    if (reaches(1.3333)) {
        _node.IncrementAttribute(L"time_over_133");
    } else if (_interval <= nominal / 2) {
        _node.IncrementAttribute(L"time_less_50");
    }
}

}  // namespace

void OutputTiming::OnFrame(XMLNodeImpl& _node, const OutputFrame& _frame) {
    m_starts.Add(_frame.start);
    const std::optional<int64_t> previous = std::exchange(m_previousSentAt, _frame.sentAt);
    if (!previous) return;

    const int64_t interval = _frame.sentAt - *previous;
    KX_ASSERT_TEXT(interval >= 0, "rtFrameTime >= 0");
    KX_LOG(kLogTrace, L"[%ws:stat_ex] V:%s T:%s FrameTime:%s FrameDiff:%s \n", L"", Time2Str(_frame.start).c_str(),
           Time2Str(_frame.sentAt).c_str(), Time2Str(interval).c_str(), Time2Str(_frame.syncOffset).c_str());

    // The windows that are published end with the frame before this one.
    if (m_intervals.Values().size() > 1) {
        WriteWindows(_node);
        CountIrregularInterval(_node, interval, _frame.videoRate);
    }
    WriteDesiredRate(_node);
    m_intervals.Add(static_cast<double>(interval));
    m_syncOffsets.Add(static_cast<double>(_frame.syncOffset));
}

void OutputTiming::Reset() {
    m_previousSentAt.reset();
    m_intervals.Clear();
    m_syncOffsets.Clear();
    m_starts.Clear();
}

void OutputTiming::WriteWindows(XMLNodeImpl& _node) const {
    const MAverageStat intervals = Summarize(m_intervals.Values());
    _node.SetAttribute(L"fps_avg", intervals.mean > 0 ? kTicksPerSecond / intervals.mean : kNoRate);
    _node.SetAttribute(L"jitter", TicksToMs(intervals.deviation));
    _node.SetAttribute(L"max_time", TicksToMs(intervals.max));
    _node.SetAttribute(L"min_time", TicksToMs(intervals.min));

    const MAverageStat offsets = Summarize(m_syncOffsets.Values());
    _node.SetAttribute(L"avg_sync_offset", TicksToMs(offsets.mean));
    _node.SetAttribute(L"stddev_sync_offset", TicksToMs(offsets.deviation));
    _node.SetAttribute(L"max_time_offset", TicksToMs(offsets.max));
    _node.SetAttribute(L"min_time_offset", TicksToMs(offsets.min));
}

void OutputTiming::WriteDesiredRate(XMLNodeImpl& _node) const {
    const std::span<const int64_t> starts = m_starts.Values();
    const double step =
        static_cast<double>(TicksMinus(starts.back(), starts.front())) / static_cast<double>(starts.size() - 1);
    _node.SetAttribute(L"fps_desired", step != 0 ? kTicksPerSecond / std::abs(step) : kNoRate);
}

}  // namespace kx
