// A started capture channel: all that it holds of its board, and the thread that finds the signal, sets the board up
// and delivers the frames. Making one is the start and destroying it the stop, both under the device's lock, which the
// thread never takes. A start that fails throws, and has given back what it took.
#pragma once

#include <atomic>
#include <functional>

#include "aja/board_changes.h"
#include "aja/board_modes.h"
#include "aja/channel_locks.h"
#include "aja/ip_config.h"
#include "aja/setup_lock.h"
#include "base/thread.h"
#include "capture/input_frames.h"
#include "framework/device_object.h"

namespace kx {

// What the thread has of its device.
struct InputOwner {
    XMLParse::XMLNodePtr props;
    const std::atomic<bool>& audioEnabled;
    MFrameCallback* callback;
    std::function<void(const AVProps&)> onFormat;
    bool resumes;  // this start takes the place of another, so its first frame is a break
};

class RunningInput {
public:
    RunningInput(const BoardChannel& _board, InputOwner _owner, const AVProps& _wanted, const IpConfig& _ipConfig);
    ~RunningInput();

    // Whether it was started for that kind of input, and has not turned to another.
    bool Reads(NTV2IOKind _kind) const;

private:
    // What the frame store said right after its set-up. Anything else means that someone has changed it.
    struct StoreState {
        NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
        NTV2FrameBufferFormat pixelFormat = NTV2_FBF_INVALID;

        bool operator==(const StoreState&) const = default;
    };
    enum class Input { Lost = -1, Unchanged = 0, Changed = 1 };

    void TakeBoard(const IpConfig& _ipConfig);
    bool AsksForAnotherFormat() const;
    const wchar_t* Name() const noexcept { return m_board.name.deviceName.c_str(); }

    // These run on the thread.
    void RunThread();
    void DetectInput();
    bool AwaitSettling();
    bool WaitForDetectionInterrupt();
    bool HasHeld(const InputSignal& _signal);
    HRESULT DetectAndLockInputFormat();
    HRESULT SetInput(const InputSignal& _signal);
    HRESULT AdoptSignal(const InputSignal& _signal);
    void HoldOnly(const std::vector<NTV2Channel>& _stores, const std::vector<NTV2Channel>& _lenders) noexcept;
    HRESULT SetupAndStartAutoCirculate();
    HRESULT SetUpInput(const InputPlan& _plan, BoardChanges& _changes);
    void AutoCirculateTask();
    void FollowChange(const InputSignal& _signal);
    Input UpdateVidProps(InputSignal& _signal) const;
    std::optional<StoreState> ReadStoreState() const;
    void DropInput();
    void WaitForInterrupt() const;

    const BoardChannel& m_board;
    const InputOwner m_owner;
    const NTV2InputSource m_firstSource;
    std::atomic<NTV2InputSource> m_source;
    InputRequest m_request;
    const std::vector<NTV2Channel> m_group;  // held from start to stop
    bool m_multiformat = false;

    // Held while the start takes the board and while the stop gives it back; the thread takes it for each set-up.
    std::optional<BoardStartLock> m_boardTurn;
    // Given back in reverse order: the locks last.
    ChannelLocks m_locks;
    CAutoObj<AJALocker> m_formatLock;
    // All that the start has taken of the board, in the order taken: what it changed, to be undone should it fail, and
    // the board-wide settings that it relies on.
    BoardChanges m_changes;

    // The thread's own while it runs.
    std::vector<NTV2Channel> m_stores;  // those that are to be stopped
    std::optional<InputPlan> m_plan;
    // What a connector that may have been turned lately has reported, and for how many interrupts.
    std::optional<InputSignal> m_reading;
    int m_readingInterrupts = 0;
    bool m_turnDated = false;  // no turn to receive of the connector can have passed unseen since
    std::optional<StoreState> m_storeState;
    std::optional<InputFrames> m_frames;  // there while the board circulates
    // Likewise for a set-up of the input, while its ring runs: its board-wide settings once it has started.
    std::optional<BoardChanges> m_setup;
    bool m_hasSound = false;  // the audio system hears this channel's input
    bool m_hasDelivered;

    CSimpleThreadBase m_thread;
};

}  // namespace kx
