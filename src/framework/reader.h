// One reader's queue of frames. The capture thread puts and the host's threads take; any thread may call it.
//
// Queues share a frame, and each take gets a copy. A full queue loses its oldest media frame, and the next frame taken
// is marked as a break. Event frames do not count against the limit.
#pragma once

#include <kestrix/frame.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>

#include "base/auto_obj.h"
#include "base/lock.h"

namespace kx {

// True for a frame that carries an event and neither video nor audio. Every other frame is a media frame.
bool KXFrame_IsEvent(IKXFrame* _frame) noexcept;

// The log shows these numbers, and those of WaitEnd.
enum class TakeMode {
    Newest = -1,  // and the queue is emptied
    Peek = 0,
    Oldest = 1,
    OldestAndClear = 2,
};

enum class WaitEnd { Ready = 0, Aborted = 1, TimedOut = WAIT_TIMEOUT };

// A reader's numbers at one moment.
struct ReaderState {
    int count = 0;  // frames of both kinds
    int limit = 0;
    int pendingDrops = 0;  // since the last take; counted from -1 before the first
    unsigned int totalDrops = 0;
};

struct TakenFrame {
    HRESULT result = S_OK;  // of the copy; there is a frame unless it failed
    CComPtr<IKXFrame> frame;
    bool isEvent = false;
    bool isBreak = false;
    int64_t waited = 0;  // 0 for a frame that was already queued
};

class MReader final : public AutoObjBase {
public:
    // The limit counts media frames and is at least 1. Delivery may wait for a sync reader.
    MReader(int _limit, bool _sync);

    // True when a frame was lost to make room.
    bool PutFrame(IKXFrame& _frame, bool _isEvent);

    // Waits up to `_duration` (100 ns) for a frame and takes it in one step. A closed reader gives what it still has.
    WaitEnd TakeFrame(TakeMode _mode, int64_t _duration, TakenFrame& _taken);

    // Waits for a take or the close. Whoever sets `_interrupted` calls Wake afterwards.
    WaitEnd WaitForRoom(int64_t _duration, const std::atomic<bool>& _interrupted);
    void Wake() noexcept;

    // The next frame taken is marked as a break.
    void MarkBreak() noexcept;
    // Drops all frames, which makes a break.
    void Flush() noexcept;

    // Both end every wait. After Abort nothing more is taken.
    void Close() noexcept;
    void Abort() noexcept;
    bool IsClosed() const noexcept { return m_life != Life::Open; }
    bool IsAborted() const noexcept { return m_life == Life::Aborted; }

    bool IsSync() const noexcept { return m_sync; }
    ReaderState GetState() const noexcept;
    int GetCount() const noexcept { return GetState().count; }
    int GetMediaCount() const noexcept;
    // Null when the queue is empty.
    CComPtr<IKXFrame> GetOldest() const noexcept;

private:
    enum class Life { Open, Closed, Aborted };

    struct Entry {
        CComPtr<IKXFrame> frame;
        bool isEvent = false;
    };

    // Needs the frame lock.
    TakenFrame Remove(TakeMode _mode);

    void MakeOwnCopy(TakenFrame& _taken, TakeMode _mode);

    const int m_limit;
    const bool m_sync;
    std::atomic<Life> m_life = Life::Open;

    // A condition in place of kernel events: a put then makes no system call unless someone is waiting.
    mutable CriticalSection m_frameLock;
    ConditionVariable m_changed;
    std::deque<Entry> m_frames;
    int m_pendingDrops = -1;
    unsigned int m_totalDrops = 0;
    bool m_breakPending = true;
    bool m_hasRoom = true;
};

// By reader id.
using ReaderMap = std::map<LONGLONG, CComPtr<MReader>>;

}  // namespace kx
