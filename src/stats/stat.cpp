/*
 * Reads an outgoing frame once, then describes it and counts its irregularities as attributes of
 * the node, all under one lock. The order of the steps in an update matters: the timecode check
 * and the flags come before the sync measurement, and the previous frame's time is replaced only
 * after these have used it. The corrected time line feeds the media times and the output timing. A
 * reset clears counts, clocks and time line together, so that they start from the same frame. It
 * can run inside an update that already holds the lock, so the lock has to be re-entrant.
 */
#include "stats/stat.h"

#include "base/format.h"
#include "log/log.h"
#include "media/media_text.h"
#include "media/timecode.h"
#include "media/video_props.h"
#include "runtime/frames.h"
#include "runtime/named_values.h"
#include "stats/cc_counters.h"
#include "stats/frame_description.h"
#include "stats/ticks.h"
#include "stats/timecode_info.h"

#include <cmath>

namespace kx {
namespace {

using XMLParse::XMLNodeImpl;
using XMLParse::XMLNodePtr;

// Rates that differ by less count as the same: 29.97 and 30000/1001 do, while 29.97 and 30 differ
// by 0.03 and cause a reset.
constexpr double kRateTolerance = 0.01;

// So many samples of zero on all channels are taken for digital silence.
constexpr int kSilentSamples = 4;

constexpr const wchar_t* kCounters[] = {
    L"breaks",       L"dups",        L"pauses",        L"skipped",       L"added",         L"tc_breaks",
    L"audio_breaks", L"time_breaks", L"time_over_200", L"time_over_166", L"time_over_133", L"time_less_50",
};

void ResetNode(XMLNodeImpl& _node) {
    _node.IncrementAttribute(L"reset_counter");
    // Removing "reset" makes the request count once. If it stayed, Stat_OnFrame would reset again
    // at the next frame.
    _node.RemoveAttributes({L"live", L"video", L"audio", L"reset", L"video.missed", L"vt_sync", L"av_sync",
                            L"audio_time", L"audio_samples", L"video_time", L"video_frames", L"v_colors", L"v_hdr"});
    _node.SetAttribute(L"live", false);
    if (_node.HasAttribute(L"buffer.overflow")) _node.SetAttribute(L"buffer.overflow", 0);
    for (const wchar_t* counter : kCounters) _node.SetAttribute(counter, 0);
}

// Both read as the seconds since this call.
void StampUpdateTime(XMLNodeImpl& _node) {
    const auto now = XMLParse::Elapsed::FromNow();
    _node.SetAttribute(L"local", now);
    _node.SetAttribute(L"elapsed", now, XMLParse::Replace::Yes, 1);
}

bool IsLocal(IUnknown* _frame) {
    const CComPtr<IKXFrame> frame = Query<IKXFrame>(_frame);
    MFrameOrigin origin{};
    return frame && SUCCEEDED(frame->ProcessIdGet(&origin)) && origin.processId == GetCurrentProcessId();
}

std::wstring BreakText(const MTimecode& _timecode) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::wstring when =
        Format(L"%04d/%02d/%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    // At 9:07:02 and 45 ms the time reads 09:07:02.045, and at 0 ms just 09:07:02.
    if (now.wMilliseconds != 0) when += Format(L".%03d", now.wMilliseconds);
    return Format(L"%ws (TC:%ws)", when, Timecode2Str(_timecode, false));
}

}  // namespace

// What an update reads from a frame once.
struct MStat::Frame {
    explicit Frame(IUnknown* _object) : object(_object), time(KXFrame_TimeGet(_object)) {
        // Assigned in the body because the call also fills three members declared after props.
        // From the initialiser list, their defaults would run later and wipe what it stored.
        props = KXFrame_AVPropsGet(_object, &audioSamples, &videoData, &audioData);
    }

    bool HasVideoData() const { return VidProps_IsSet(props.video) && (videoData || props.video.gpuFormat != 0); }
    bool HasAudioData() const { return AudProps_IsValid(props.audio) && audioData; }
    size_t AudioBytes(int _samples) const { return AudProps_SamplesToBytes(props.audio, _samples); }

    // Borrowed without a reference, so a Frame must not outlive the call that made it.
    IUnknown* object;
    MFrameTime time;
    AVProps props{};
    int audioSamples = 0;
    BYTE* videoData = nullptr;
    BYTE* audioData = nullptr;
};

MStat::MStat() {
    Stat_Reset();
}

void MStat::Stat_OnFrame(IUnknown* _frame, const XMLNodePtr& _node) {
    if (!_node || !Query<IMFrame>(_frame)) return;
    const std::lock_guard lock(m_lock);
    // Started once the lock is held, so "stat_perf" leaves out the wait for it.
    const MClock stopwatch;
    const Frame frame(_frame);
    Node& node = *_node;

    if (IsNewFormat(frame.props) || node.GetAttribute<bool>(L"reset")) {
        KX_LOG(kLogTrace, L"[stat_ex] RESET STAT (change format)\n");
        Stat_Reset(_node);
    }
    // A reset leaves both rates alone. Storing them here keeps the same change from causing a
    // reset at the next frame too.
    m_videoRate = frame.props.video.rate;
    m_audioRate = frame.props.audio.sampleRate;

    RunDebugAids(node, frame);
    StampUpdateTime(node);
    node.SetAttribute(L"live", frame.time.flags & kFrameLive ? L"true" : L"false");
    DescribeVideo(node, _frame, frame.props.video);
    DescribeAudio(node, frame);
    DescribeAttachedObjects(node, _frame);

    // Goes before CountFlags, which forgets the previous frame at a break. A timecode jump at a
    // flagged break is therefore still counted.
    CountTimecodeBreak(node, frame.time.timecode);
    CountFlags(node, frame.time);
    const int64_t syncOffset = MeasureSyncOffset(node, frame.time);
    const CorrectedTime corrected = m_timeCorrector.CalcTime(&frame.props.video, &frame.time);
    CountMedia(node, frame, corrected.next);
    node.SetAttribute(L"timecode", TimecodeInfo2Str(&frame.time.timecode));
    CC_COUNTERS::CountFrame(_frame, node);
    m_previousTime = frame.time;

    m_frameAges.AddTime(NamedValues_AgeMs(_frame));
    node.SetAttribute(L"delay", m_frameAges.GetDebugStr());
    CompareHardwareTime(node, frame);
    m_outputTiming.OnFrame(node, {corrected.start, m_outputClock.GetTime(), syncOffset, m_videoRate});
    node.SetAttribute(L"stat_perf", TicksToMs(stopwatch.GetTime()));
}

void MStat::Stat_Reset(const XMLNodePtr& _node) {
    const std::lock_guard lock(m_lock);
    m_previousTime = {};
    // Zero is provisional: with the previous time cleared, MeasureSyncOffset sets this clock to
    // the start of the next frame.
    m_videoClock.SetTime(0);
    m_outputClock.SetTime(0);
    m_timeCorrector.ResetTime();
    m_outputTiming.Reset();
    m_videoFrames = 0;
    m_audioSamples = 0;
    m_previousHardwareTime.reset();
    if (_node) ResetNode(*_node);
}

// Only the two rates matter here; a new picture size or channel count does not reset. Both rates
// begin at 0, so the first frame with a real rate resets the node as well.
bool MStat::IsNewFormat(const AVProps& _props) const {
    return std::abs(_props.video.rate - m_videoRate) >= kRateTolerance || _props.audio.sampleRate != m_audioRate;
}

void MStat::RunDebugAids(Node& _node, const Frame& _frame) {
    const XMLNodePtr root = _node.GetRoot();
    if (!_frame.HasAudioData() || !root->GetAttribute<bool>(L"object::stat.debug")) return;

    if (const int hertz = root->GetAttribute<int>(L"object::stat.debug_tone"); hertz > 0) {
        m_toneDetector.PutFrame(_frame.object, hertz, m_toneMagnitudes);
        const MAverageStat tone = m_toneMagnitudes.GetStat();
        _node.SetAttribute(L"debug_tone.min", tone.min);
        _node.SetAttribute(L"debug_tone.max", tone.max);
        _node.SetAttribute(L"debug_tone.count", tone.count);
    }

    // The detector sees only this process's frames that hold samples; others leave its state as it
    // was. The run it looks for is cut to the length of a very short frame, since a run longer
    // than the block could never be found. In 16-bit stereo, four samples make 16 zero bytes.
    if (_frame.audioSamples > 0 && IsLocal(_frame.object) &&
        m_silenceDetector.IsBreak({_frame.audioData, _frame.AudioBytes(_frame.audioSamples)},
                                  _frame.AudioBytes(std::min(_frame.audioSamples, kSilentSamples)))) {
        _node.IncrementAttribute(L"audio_breaks");
    }
}

void MStat::DescribeAudio(Node& _node, const Frame& _frame) {
    if (!AudProps_IsValid(_frame.props.audio)) {
        _node.SetAttribute(L"audio", L"no_audio");
        RemoveAudioLevels(_node);
        return;
    }
    _node.SetAttribute(L"audio", AudProps2DebugStr(_frame.props.audio));
    m_sampleCounts.AddTime(_frame.audioSamples);
    _node.SetAttribute(L"audio.samples_count", m_sampleCounts.GetDebugStr());
    if (_frame.audioSamples > 0) DescribeAudioLevels(_node, _frame.props);
}

void MStat::CountTimecodeBreak(Node& _node, const MTimecode& _timecode) const {
    const MTimecode& previous = m_previousTime.timecode;
    if ((previous.flags | _timecode.flags) & kTimecodeInvalid) return;
    // The same number again or the next one is regular. From 100, a step to 100 or 101 passes,
    // while 103 and 99 both count. The subtraction is done in 64 bits so that it cannot overflow.
    const int64_t step = int64_t{Timecode2Frames(_timecode)} - Timecode2Frames(previous);
    if (step == 0 || step == 1) return;
    _node.IncrementAttribute(L"tc_breaks");
    _node.SetAttribute(L"tc_break", Timecode2Str(previous) + L" -> " + Timecode2Str(_timecode));
}

void MStat::CountFlags(Node& _node, const MFrameTime& _time) {
    const auto has = [&](uint32_t _flags) { return (_time.flags & _flags) == _flags; };
    // A plain break has the break bit and no other bit of the mask. The branches exclude one
    // another, so a frame raises one counter at most: one flagged both skipped and added counts as
    // skipped.
    if ((_time.flags & kFrameBreakMask) == kFrameBreak) {
        _node.IncrementAttribute(L"breaks");
        _node.SetAttribute(L"break.latest_time", BreakText(_time.timecode));
        // Without a previous time, MeasureSyncOffset restarts the real-time clock at this frame
        // and does not count a time break on top.
        m_previousTime = {};
    } else if (has(kFrameBreak | kFrameDuplicate)) {
        _node.IncrementAttribute(L"dups");
    } else if (has(kFrameBreak | kFramePause)) {
        _node.IncrementAttribute(L"pauses");
    } else if (has(kFrameSkipped)) {
        _node.IncrementAttribute(L"skipped");
    } else if (has(kFrameAdded)) {
        _node.IncrementAttribute(L"added");
    }
}

int64_t MStat::MeasureSyncOffset(Node& _node, const MFrameTime& _time) {
    // The lowest number is the runtime's "no time".
    const bool startIsSet = m_previousTime.start != 0 && m_previousTime.start != INT64_MIN;
    // A start of 0 alone does not prove that there was no previous frame, since one may have run
    // from 0 to 400000. Only when its stop is equal too does the clock restart.
    if (!startIsSet && m_previousTime.stop == m_previousTime.start) {
        m_videoClock.SetTime(_time.start);
    } else if (m_previousTime.stop != _time.start) {
        _node.IncrementAttribute(L"time_breaks");
    }
    // Positive when the frame's time runs ahead of real time. If the clock was set to 1000000 and
    // 40 ms have passed, it reads 1400000, and a start of 1500000 gives 10 ms.
    const int64_t offset = TicksMinus(_time.start, m_videoClock.GetTime());
    _node.SetAttribute(L"vt_sync", TicksToMs(offset));
    return offset;
}

void MStat::CountMedia(Node& _node, const Frame& _frame, int64_t _correctedStop) {
    if (_frame.HasVideoData()) {
        _node.SetAttribute(L"video_frames", ++m_videoFrames);
        _node.SetAttribute(L"video_time", static_cast<double>(_correctedStop) / kTicksPerSecond);
    }
    if (_frame.HasAudioData()) {
        m_audioSamples += _frame.audioSamples;
        // One rate holds for the whole sum, because a change of the sample rate resets the count
        // first.
        const double seconds = static_cast<double>(m_audioSamples) / _frame.props.audio.sampleRate;
        _node.SetAttribute(L"audio_samples", m_audioSamples);
        _node.SetAttribute(L"audio_time", seconds);
        // Both sides count from the last reset. At 48 kHz, 96000 samples are 2000 ms; against a
        // corrected stop of 1960 ms this gives 40, so a positive value means more audio than the
        // time line has covered.
        _node.SetAttribute(L"av_sync", seconds * 1000 - TicksToMs(_correctedStop));
    }
}

void MStat::CompareHardwareTime(Node& _node, const Frame& _frame) {
    const int64_t hardwareTime = NamedValues_GetInt64(_frame.object, L"hwtm");
    // A frame with a negative value is passed over entirely: the published offset and the
    // remembered time stay.
    if (hardwareTime < 0) return;
    _node.SetAttribute(L"vh_sync", TicksToMs(TicksMinus(_frame.time.start, hardwareTime)));

    // A step of more than 1.9 frames means that one was lost.
    const auto length = static_cast<double>(TicksMinus(_frame.time.stop, _frame.time.start));
    // With 40 ms frames the limit is 760000 ticks, so a step of 800000 counts and one of 400000
    // does not. Neither time is negative here, so the plain subtraction cannot overflow.
    if (m_previousHardwareTime && static_cast<double>(hardwareTime - *m_previousHardwareTime) > length * 19 / 10)
        _node.IncrementAttribute(L"hw_breaks");
    // Stored after a lost frame too, so that one gap is counted once.
    m_previousHardwareTime = hardwareTime;
}

}  // namespace kx
