// The running statistics of one playout device, published as attributes of its statistics node. Any thread may call;
// updates take turns.
#pragma once

#include "base/clock.h"
#include "base/lock.h"
#include "props/node.h"
#include "stats/average_calc.h"
#include "stats/output_timing.h"
#include "stats/silence_detector.h"
#include "stats/time_corrector.h"
#include "stats/tone_detector.h"

#include <kestrix/frame.h>

#include <optional>

namespace kx {

class MStat {
public:
    MStat();

    // Describes and counts a frame that goes out. Without a node, or for what is no frame, it does nothing. A change of
    // the video or audio rate resets first, and so does the node's "reset".
    void Stat_OnFrame(IUnknown* _frame, const XMLParse::XMLNodePtr& _node);

    // Starts the counts and the time line anew. Without a node the published values stay.
    void Stat_Reset(const XMLParse::XMLNodePtr& _node = {});

private:
    using Node = XMLParse::XMLNodeImpl;
    struct Frame;

    bool IsNewFormat(const AVProps& _props) const;
    void RunDebugAids(Node& _node, const Frame& _frame);
    void DescribeAudio(Node& _node, const Frame& _frame);
    void CountTimecodeBreak(Node& _node, const MTimecode& _timecode) const;
    void CountFlags(Node& _node, const MFrameTime& _time);
    int64_t MeasureSyncOffset(Node& _node, const MFrameTime& _time);
    void CountMedia(Node& _node, const Frame& _frame, int64_t _correctedStop);
    void CompareHardwareTime(Node& _node, const Frame& _frame);

    CriticalSection m_lock;

    // What a reset starts anew.
    MFrameTime m_previousTime{};  // all zero when there is none
    MClock m_videoClock;          // real time, on the frames' own time line
    MClock m_outputClock;
    MTimeCorrector m_timeCorrector;
    OutputTiming m_outputTiming;
    int64_t m_videoFrames = 0;
    int64_t m_audioSamples = 0;
    std::optional<int64_t> m_previousHardwareTime;

    // What outlasts a reset.
    double m_videoRate = 0;
    int m_audioRate = 0;
    MToneDetector m_toneDetector;
    SilenceDetector m_silenceDetector;
    MAverageCalc m_toneMagnitudes;
    MAverageCalc m_frameAges;
    MAverageCalc m_sampleCounts;
};

}  // namespace kx
