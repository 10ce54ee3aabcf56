// One channel's AutoCirculate engine: its ring of frames, and what a vertical interrupt does to it.
// Used under the rig's lock.
#pragma once

#include <deque>
#include <optional>

#include "ntv2sim/board_state.h"
#include "ntv2sim/frame.h"

namespace ntv2sim {

using TimecodeSlots = std::array<NTV2_RP188, NTV2_MAX_NUM_TIMECODE_INDEXES>;

TimecodeSlots NoTimecodes();

struct RingFrame {
    Picture picture;  // none is black
    Audio audio;
    Ancillary ancillary;
    TimecodeSlots timecodes = NoTimecodes();
};

struct RingSetup {
    bool input = false;
    int startFrame = 0;
    int endFrame = 0;
    NTV2AudioSystem audioSystem = NTV2_AUDIOSYSTEM_INVALID;
    ULWord options = 0;
};

class Circulation {
public:
    ChannelStatus Status() const;
    bool IsStopped() const { return m_status.state == NTV2_AUTOCIRCULATE_DISABLED; }
    bool IsStarted() const { return !IsStopped() && m_status.state != NTV2_AUTOCIRCULATE_INIT; }
    bool IsInput() const { return m_status.input; }
    bool HasOption(ULWord _option) const { return (m_status.options & _option) != 0; }
    // Differs after every stop, so that a transfer can tell that its ring is gone.
    uint64_t Generation() const { return m_generation; }

    void Init(const RingSetup& _setup);
    bool Start();
    void Stop();

    // The host's side. Both give the number of the frame in the board's memory.
    bool HasRoom() const;
    int Put(RingFrame _frame);
    const RingFrame* Oldest() const { return m_queue.empty() ? nullptr : &m_queue.front(); }
    int Take(RingFrame& _frame);
    void CountTransfer() { ++m_status.transfers; }

    // The board's side, once per interrupt.
    void Play();
    void Capture(RingFrame _beginning);
    bool WouldDrop() const;
    void CountDrops(ULWord _frames);

    // An output that runs dry repeats picture and packets, but not the audio.
    const RingFrame& OnAir() const { return m_onAir; }
    bool IsFresh() const { return m_fresh; }

private:
    int Frames() const { return m_status.endFrame - m_status.startFrame + 1; }
    int Level() const;
    int NextFrameNumber();

    ChannelStatus m_status;
    uint64_t m_generation = 0;
    int m_hostPosition = 0;
    std::deque<RingFrame> m_queue;
    // Playing: the frame that the next interrupt puts on air. Capturing: the one that it completes.
    std::optional<RingFrame> m_pending;
    RingFrame m_onAir;
    bool m_fresh = false;
};

}  // namespace ntv2sim
