// The capture thread's side of the source: pull mode's waits, then the hand-over to the readers.
#include <kestrix/results.h>

#include <algorithm>
#include <mutex>

#include "base/numbers.h"
#include "com/error.h"
#include "framework/pull_stats.h"
#include "framework/source.h"
#include "log/log.h"
#include "media/media_text.h"
#include "runtime/frames.h"

namespace kx {

// Read afresh for each frame.
struct IMSourceImpl::PullSettings {
    explicit PullSettings(XMLParse::XMLNodeImpl& _props)
        : putWait(_props.GetAttribute(L"pull_mode.put_wait", 0)),
          maxCycles(_props.GetAttribute(L"pull_mode.cycles_before_disconnect", kDefaultCycles)),
          waitTillGetMs(_props.GetAttribute(L"pull_mode.wait_till_get", kDefaultWaitTillGetMs)) {}

    bool WaitsForRoom(const MFrameTime& _time) const noexcept {
        return (_time.flags & kFrameLive) != 0 ? putWait > 1 : maxCycles > 0 || putWait > 0;
    }

    bool WaitsForFirstReader(const MFrameTime& _time) const noexcept {
        return putWait > 0 && (putWait & kNoWaitForFirstReader) == 0 && (_time.flags & kFrameLive) == 0;
    }

    // Only two thirds of the frame's duration, so that the source keeps its pace.
    int64_t TimeLimit(const MFrameTime& _time) const noexcept {
        const double duration = static_cast<double>(_time.stop) - static_cast<double>(_time.start);
        const double extra = putWait > 0 ? static_cast<double>(waitTillGetMs) * kTicksPerMs : 0;
        return std::max<int64_t>(RoundToInt64(duration * 2 / 3 + extra), 0);
    }

    static constexpr int kDefaultCycles = 15;
    static constexpr int kDefaultWaitTillGetMs = 200;
    static constexpr int kNoWaitForFirstReader = 4;

    int putWait;
    int maxCycles;  // a reader that has lost this many frames since its last take is not waited for
    int waitTillGetMs;
};

HRESULT IMSourceImpl::Source_PutFrame(IKXFrame* _frame) {
    if (!KX_ASSERT(_frame)) return E_POINTER;
    const MFrameTime time = KXFrame_TimeGet(_frame);
    const PullStats stats(*Source_Props());
    if (!PassesFlushState(time, stats)) return kWrongState;
    // When the settings cannot be read, the frame goes on without a wait.
    ComBoundary([&] { WaitForReaders(time, stats); });
    return HandOver(*_frame, stats);
}

void IMSourceImpl::Source_InterruptPut(bool _interrupt) noexcept {
    const std::lock_guard lock(m_mapLock);
    m_putInterrupted = _interrupt;
    m_changed.WakeAll();
    for (const auto& [id, reader] : m_mapReaders) reader->Wake();
}

bool IMSourceImpl::PassesFlushState(const MFrameTime& _time, const PullStats& _stats) {
    if ((_time.flags & kFrameBreakMask) == kFrameBreak) {
        KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_PutFrame() %ws Reset FLUSH, EOS\n", PtrToUlong(this),
               GetCurrentThreadId(), FrameTime2Str(_time).c_str());
        _stats.Count(L"pull.breaks_in");
        m_flushing = false;
    } else if (m_flushing) {
        KX_LOG(kLogTrace,
               L"WARNING !!! IMSourceImpl(%08X,%04X)::Source_PutFrame() %ws FLUSH/EOS state -> frame SKIPPED\n",
               PtrToUlong(this), GetCurrentThreadId(), FrameTime2Str(_time).c_str());
        _stats.Count(L"pull.skipped_flush_eos");
        return false;
    }
    return true;
}

// At most one reader is waited for.
void IMSourceImpl::WaitForReaders(const MFrameTime& _time, const PullStats& _stats) {
    const PullSettings settings(*Source_Props());
    const CComPtr<MReader> lagging = settings.WaitsForRoom(_time) ? FindLaggingReader(_time, settings) : nullptr;
    if (lagging) {
        WaitForRoom(*lagging, _time, settings, _stats);
    } else if (settings.WaitsForFirstReader(_time) && !HasReaders()) {
        WaitForFirstReader(_time);
        return;
    }
    _stats.Set(L"pull.sync_readers", lagging ? 1 : 0);
}

CComPtr<MReader> IMSourceImpl::FindLaggingReader(const MFrameTime& _time, const PullSettings& _settings) {
    constexpr uint32_t kPaused = kFrameBreak | kFramePause;
    const bool isPaused = (_time.flags & kPaused) == kPaused;

    const std::lock_guard lock(m_mapLock);
    for (const auto& [id, reader] : m_mapReaders) {
        const ReaderState state = reader->GetState();
        if (!reader->IsSync() || state.count < state.limit) continue;
        if (state.pendingDrops >= _settings.maxCycles && !isPaused) continue;
        KX_LOG(kLogTrace,
               L"IMSourceImpl(%08X,%04X)::Source_PutFrame(%08X) %ws WAIT PREV (Failed:%d/%d Max Cycles:%d) - "
               L"FILE/Live WAIT(%d)\n",
               PtrToUlong(this), GetCurrentThreadId(), static_cast<unsigned int>(id), FrameTime2Str(_time).c_str(),
               state.pendingDrops, state.totalDrops, _settings.maxCycles, _settings.putWait);
        return reader;
    }
    return nullptr;
}

void IMSourceImpl::WaitForRoom(MReader& _reader, const MFrameTime& _time, const PullSettings& _settings,
                               const PullStats& _stats) {
    const int64_t limit = _settings.TimeLimit(_time);
    const MClock clock;
    const WaitEnd end = _reader.WaitForRoom(limit, m_putInterrupted);
    KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_PutFrame() %ws WAIT PREV - FILE WAIT:%s/%s (dwRes:%d)\n",
           PtrToUlong(this), GetCurrentThreadId(), FrameTime2Str(_time).c_str(), Time2Str(limit).c_str(),
           Time2Str(clock.GetTime()).c_str(), static_cast<int>(end));
    if (end == WaitEnd::TimedOut) _stats.Count(L"pull.sync_timeout");
    if (end == WaitEnd::Aborted) _stats.Count(L"pull.sync_failed");
}

void IMSourceImpl::WaitForFirstReader(const MFrameTime& _time) {
    KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_PutFrame() %ws NO READERS - WAIT START\n", PtrToUlong(this),
           GetCurrentThreadId(), FrameTime2Str(_time).c_str());
    const MClock clock;
    std::unique_lock lock(m_mapLock);
    while (m_mapReaders.empty() && !m_closed && !m_putInterrupted) m_changed.Wait(m_mapLock);
    const WaitEnd end = m_mapReaders.empty() ? WaitEnd::Aborted : WaitEnd::Ready;
    lock.unlock();
    KX_LOG(kLogTrace, L"IMSourceImpl(%08X,%04X)::Source_PutFrame() %ws NO READERS - WAIT DONE:%s (dwRes:%d)\n",
           PtrToUlong(this), GetCurrentThreadId(), FrameTime2Str(_time).c_str(), Time2Str(clock.GetTime()).c_str(),
           static_cast<int>(end));
}

HRESULT IMSourceImpl::HandOver(IKXFrame& _frame, const PullStats& _stats) {
    const bool isEvent = KXFrame_IsEvent(&_frame);
    // First, so that a host that has taken the frame can ask for its properties.
    if (!isEvent) m_lastFrame = &_frame;

    const std::lock_guard lock(m_mapLock);
    m_putClock.SetTime(0);
    int dropped = 0;
    for (const auto& [id, reader] : m_mapReaders) dropped += reader->PutFrame(_frame, isEvent) ? 1 : 0;

    if (dropped > 0) _stats.Count(L"pull.frames_dropped", dropped);
    _stats.ListReaders(m_mapReaders);
    return m_mapReaders.empty() ? S_FALSE : S_OK;
}

}  // namespace kx
