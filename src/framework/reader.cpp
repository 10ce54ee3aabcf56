#include "framework/reader.h"

#include <algorithm>
#include <mutex>

#include "base/timed_wait.h"
#include "com/error.h"
#include "log/log.h"
#include "runtime/factory.h"
#include "runtime/frame_text.h"
#include "runtime/frames.h"

namespace kx {
namespace {

// A buffer of up to this size only stands in for data.
constexpr unsigned int kPlaceholderBytes = 8;

bool HoldsVideo(const MFrameInfo& _info) noexcept {
    const VidProps& video = _info.props.video;
    const bool hasPicture = (_info.videoData && _info.videoBytes > kPlaceholderBytes) || video.gpuFormat != 0;
    return hasPicture && video.width > 0 && video.height != 0 && video.fourCC != 0;
}

bool HoldsAudio(const MFrameInfo& _info) noexcept {
    const AudProps& audio = _info.props.audio;
    return _info.audioData && _info.audioBytes > kPlaceholderBytes && audio.channels > 0 && audio.bitsPerSample != 0 &&
           audio.sampleRate > 0;
}

HRESULT CopyFrame(IKXFrame& _frame, CComPtr<IKXFrame>& _copy) noexcept {
    IKXFactory* factory = KXFactory_Get();
    if (!factory) return kNoRuntime;
    CComPtr<IUnknown> copy;
    const HRESULT result = factory->FrameConvert(&_frame, copy.Put(), kCopyFull, 0);
    if (FAILED(result)) return result;
    _copy = Query<IKXFrame>(copy);
    return _copy ? S_OK : E_NOINTERFACE;
}

void SetBreakFlags(IKXFrame& _frame) noexcept {
    constexpr uint32_t kForcedBreak = kFrameBreak | kFrameSkipped;
    MFrameTime time = KXFrame_TimeGet(&_frame);
    if ((time.flags & kForcedBreak) == kForcedBreak) return;
    time.flags |= kForcedBreak;
    _frame.TimeSet(&time);
}

}  // namespace

bool KXFrame_IsEvent(IKXFrame* _frame) noexcept {
    const MFrameInfo info = KXFrame_InfoGet(_frame);
    if (HoldsVideo(info) || HoldsAudio(info)) return false;
    const auto event = Query<IKXFrameEvent>(_frame);
    return event && SUCCEEDED(event->EventGet(0, nullptr, nullptr));
}

MReader::MReader(int _limit, bool _sync) : m_limit(std::max(_limit, 1)), m_sync(_sync) {}

bool MReader::PutFrame(IKXFrame& _frame, bool _isEvent) {
    std::unique_lock lock(m_frameLock);
    const HRESULT appended = ComBoundary([&] { m_frames.push_back({&_frame, _isEvent}); });
    const ReaderState state = GetState();
    const int mediaCount = GetMediaCount();

    CComPtr<IKXFrame> lost = FAILED(appended) ? &_frame : nullptr;
    if (mediaCount > m_limit) {
        const auto oldest = std::ranges::find(m_frames, false, &Entry::isEvent);
        lost = std::move(oldest->frame);
        m_frames.erase(oldest);
    }
    if (lost) {
        m_pendingDrops += m_pendingDrops < INT_MAX ? 1 : 0;
        ++m_totalDrops;
        m_breakPending = true;
    }
    if (mediaCount >= m_limit) m_hasRoom = false;
    lock.unlock();
    m_changed.WakeAll();

    if (lost) {
        KX_LOG(kLogWarning, L"(%08X:%04X) Size:%d/%d Failed:%d/%d [DEQ_REMOVE: %ws] [PUT: %ws]", PtrToUlong(this),
               GetCurrentThreadId(), state.count, state.limit, state.pendingDrops, state.totalDrops,
               KXFrame_InfoStrUnk(lost.Get()).c_str(), KXFrame_InfoStrUnk(&_frame).c_str());
    } else {
        KX_LOG(kLogTrace, L"(%08X:%04X) Size:%d/%d Failed:%d/%d [PUT: %ws]", PtrToUlong(this), GetCurrentThreadId(),
               state.count, state.limit, state.pendingDrops, state.totalDrops, KXFrame_InfoStrUnk(&_frame).c_str());
    }
    return static_cast<bool>(lost);
}

WaitEnd MReader::TakeFrame(TakeMode _mode, int64_t _duration, TakenFrame& _taken) {
    const MClock clock;
    {
        const std::lock_guard lock(m_frameLock);
        const bool wasQueued = !m_frames.empty();
        const auto mayGoOn = [this] { return !m_frames.empty() || IsClosed(); };
        if (!WaitUntil(m_changed, m_frameLock, _duration, mayGoOn)) return WaitEnd::TimedOut;
        if (m_frames.empty() || IsAborted()) return WaitEnd::Aborted;
        const int64_t waited = wasQueued ? 0 : clock.GetTime();
        _taken = Remove(_mode);
        _taken.waited = waited;
    }
    m_changed.WakeAll();
    MakeOwnCopy(_taken, _mode);
    return WaitEnd::Ready;
}

TakenFrame MReader::Remove(TakeMode _mode) {
    const bool losesOthers = m_frames.size() > 1;
    const Entry& entry = _mode == TakeMode::Newest ? m_frames.back() : m_frames.front();
    TakenFrame taken{.frame = entry.frame,
                     .isEvent = entry.isEvent,
                     .isBreak = m_breakPending || (_mode == TakeMode::Newest && losesOthers)};

    m_breakPending = _mode == TakeMode::OldestAndClear && losesOthers;
    m_pendingDrops = m_breakPending ? 1 : 0;
    m_hasRoom = true;
    if (_mode == TakeMode::Oldest) {
        m_frames.pop_front();
    } else if (_mode != TakeMode::Peek) {
        m_frames.clear();
    }
    return taken;
}

void MReader::MakeOwnCopy(TakenFrame& _taken, TakeMode _mode) {
    const CComPtr<IKXFrame> shared = std::move(_taken.frame);
    _taken.result = CopyFrame(*shared, _taken.frame);
    if (!KX_ASSERT(SUCCEEDED(_taken.result))) {
        MarkBreak();
    } else if (_taken.isBreak) {
        SetBreakFlags(*_taken.frame);
    }

    const ReaderState state = GetState();
    KX_LOG(kLogTrace, L"(%08X:%04X) FRAME GET Type:%d Deq:%d/%d Failed:%d/%d %ws=%08X %ws [OUT:%ws]", PtrToUlong(this),
           GetCurrentThreadId(), static_cast<int>(_mode), state.count, state.limit, state.pendingDrops,
           state.totalDrops, L"Clone", _taken.result, _taken.isBreak ? L"FORCE_BREAK" : L"",
           KXFrame_InfoStrUnk(_taken.frame.Get()).c_str());
}

WaitEnd MReader::WaitForRoom(int64_t _duration, const std::atomic<bool>& _interrupted) {
    const std::lock_guard lock(m_frameLock);
    const auto mayGoOn = [&] { return m_hasRoom || IsClosed() || _interrupted; };
    if (!WaitUntil(m_changed, m_frameLock, _duration, mayGoOn)) return WaitEnd::TimedOut;
    return m_hasRoom || IsClosed() ? WaitEnd::Ready : WaitEnd::Aborted;
}

// The lock keeps the wake-up from falling between a waiter's test and its sleep.
void MReader::Wake() noexcept {
    const std::lock_guard lock(m_frameLock);
    m_changed.WakeAll();
}

void MReader::MarkBreak() noexcept {
    const std::lock_guard lock(m_frameLock);
    m_breakPending = true;
}

void MReader::Flush() noexcept {
    const std::lock_guard lock(m_frameLock);
    if (m_frames.empty()) {
        KX_LOG(kLogWarning, L"DEQ IS EMPTY");
        return;
    }
    Remove(TakeMode::Newest);
    m_breakPending = true;
    m_changed.WakeAll();
}

void MReader::Close() noexcept {
    m_life = Life::Closed;
    Wake();
}

void MReader::Abort() noexcept {
    m_life = Life::Aborted;
    Wake();
}

ReaderState MReader::GetState() const noexcept {
    const std::lock_guard lock(m_frameLock);
    return {static_cast<int>(m_frames.size()), m_limit, m_pendingDrops, m_totalDrops};
}

int MReader::GetMediaCount() const noexcept {
    const std::lock_guard lock(m_frameLock);
    return static_cast<int>(std::ranges::count(m_frames, false, &Entry::isEvent));
}

CComPtr<IKXFrame> MReader::GetOldest() const noexcept {
    const std::lock_guard lock(m_frameLock);
    return m_frames.empty() ? nullptr : m_frames.front().frame;
}

}  // namespace kx
