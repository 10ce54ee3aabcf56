// One channel's AutoCirculate engine: its ring of frames, and what a vertical interrupt does to it.
// Used under the rig's lock.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "boards/pixels.h"
#include "boards/playback.h"
#include "ntv2sim/board_state.h"
#include "ntv2sim/frame.h"

namespace ntv2sim {

using TimecodeSlots = std::array<NTV2_RP188, NTV2_MAX_NUM_TIMECODE_INDEXES>;

TimecodeSlots NoTimecodes();

struct RingFrame {
    Picture picture;             // none is black
    Audio audio;                 // what an input captured
    std::vector<uint8_t> sound;  // what the host gave an output, in any size
    Ancillary ancillary;
    TimecodeSlots timecodes = NoTimecodes();
    // False for a frame that no transfer filled: the board shows whatever its memory holds.
    bool valid = true;
    // Where an output's sound was written in its audio system's buffer.
    size_t soundAt = 0;
};

// What an output's interrupt needs to know of the board.
struct PlayContext {
    const AudioSystemState* audio = nullptr;  // none without sound
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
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
    bool IsStopping() const { return m_status.state == NTV2_AUTOCIRCULATE_STOPPING; }
    // As AJA's driver: a capturing ring gives the host frames only while it starts or runs, not once it stops.
    bool GivesFrames() const {
        return m_status.state == NTV2_AUTOCIRCULATE_RUNNING || m_status.state == NTV2_AUTOCIRCULATE_STARTING;
    }
    bool IsInput() const { return m_status.input; }
    bool HasOption(ULWord _option) const { return (m_status.options & _option) != 0; }
    // Differs after every stop, so that a transfer can tell that its ring is gone.
    uint64_t Generation() const { return m_generation; }

    // An output ring with sound plays from _audioMemory, its audio system's buffer, as the ring before left it.
    void Init(const RingSetup& _setup, NTV2AudioBufferSize _audioBuffer, AudioMemory _audioMemory);
    // _startFrame is what the frame store shows of the start frame's memory now.
    bool Start(Picture _startFrame);
    // As AJA's driver: a stop marks the ring as stopping, and its next interrupt at the first field disables it; an
    // abort disables it at once. Either way the frame that the last interrupt chose is in the frame store's register
    // already, and goes on air at the next interrupt, without its sound and packets. An abort stops playback where it
    // is, in the middle of the frame on air: it answers whether it did.
    void Stop();
    bool Abort();

    // The host's side. Both give the number of the frame in the board's memory.
    bool HasRoom() const;
    int Put(RingFrame _frame);
    // The oldest frame that the host has not fetched, else the ring's first, as AJA's driver gives.
    int Take(RingFrame& _frame, std::array<size_t, 2>& _packetBytes);
    void CountTransfer() { ++m_status.transfers; }

    // The board's side, once per interrupt.
    void Play(const PlayContext& _context);
    // What the register shows at an interrupt of a disabled ring: the frame that was chosen before it was disabled.
    void ShowChosen();
    void Capture(RingFrame _beginning);
    bool WouldDrop() const;
    // Another frame store writes its picture into the ring's _slot, also while the ring writes its own there.
    void Overwrite(int _slot, const Picture& _picture);
    // The frame that the driver last wrote into the frame store's register: the next one to be written into, or the
    // one that goes on air next.
    int PresentFrame() const;
    void CountDrops(ULWord _frames);

    // An output that runs dry repeats picture and packets. Its sound is what playback reads in this frame's time.
    const RingFrame& OnAir() const { return m_onAir; }
    bool IsFresh() const { return m_fresh; }
    const Audio& Played() const { return m_played; }

private:
    // A frame of a capturing ring. Its packets are those that the board last wrote there, which need not be those
    // of its picture; the count is that of the frame whose picture it holds.
    struct Slot {
        RingFrame frame;
        Ancillary packets;
        std::array<size_t, 2> packetBytes{};
        int valid = 0;
    };

    int Frames() const { return m_status.endFrame - m_status.startFrame + 1; }
    // As AJA's driver: a capturing ring has frames for the host only while it runs. A stopping or disabled one keeps
    // its counts, but none of its frames.
    bool HoldsFrames() const { return m_status.state == NTV2_AUTOCIRCULATE_RUNNING; }
    int Level() const;
    int InputLevel() const;
    int NextFrameNumber();
    void PlaySound(const PlayContext& _context, bool _firstValid, bool _advanced);
    int After(int _slot) const { return (_slot + 1) % Frames(); }
    int Before(int _slot) const { return (_slot + Frames() - 1) % Frames(); }
    void Complete(RingFrame _frame);
    void ChooseNextSlot();
    void Disable();

    ChannelStatus m_status;
    // What a disabled output ring reports as its level: the frames that it held when it was disabled, which the driver
    // leaves marked in its ring.
    int m_levelWhenDisabled = 0;
    uint64_t m_generation = 0;
    int m_hostPosition = 0;
    std::deque<RingFrame> m_queue;
    // Playing: the frame that the next interrupt puts on air, also once the ring is disabled. Capturing: the one that
    // it completes.
    std::optional<RingFrame> m_pending;
    RingFrame m_onAir;
    bool m_fresh = false;
    // The driver counts a frame as played at the first interrupt that finds it on air.
    bool m_onAirCounted = true;
    AudioPlayback m_sound;
    Audio m_played;

    // Capturing: the slots of the ring, those that the present frame's picture and packets go into, and those that
    // the next frame's go into.
    std::vector<Slot> m_slots;
    int m_writing = 0;
    int m_packetsTo = 0;
    int m_nextWriting = 0;
    int m_nextPacketsTo = 0;
};

}  // namespace ntv2sim
