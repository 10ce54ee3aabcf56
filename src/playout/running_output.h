// A started playout channel: its claim on the board, and the thread that keeps the board's ring filled. Making one is
// the start and destroying it the stop, both under the device's lock, which the thread never takes.
#pragma once

#include <memory>
#include <optional>

#include "aja/setup_lock.h"
#include "base/clock.h"
#include "base/thread.h"
#include "playout/caption_inserter.h"
#include "playout/frame_slot.h"
#include "playout/output_claim.h"
#include "playout/output_timecode.h"
#include "stats/stat.h"

namespace kx {

// What the thread has of its device. All of it outlasts a restart.
struct OutputOwner {
    XMLParse::XMLNodePtr props;
    CaptionInserter& captions;
    MStat& statistics;
};

class RunningOutput {
public:
    RunningOutput(const BoardChannel& _board, OutputPlan _plan, OutputOwner _owner, const IpConfig& _ipConfig);
    ~RunningOutput();

    // False also when someone else has stopped the board's ring.
    bool Plays(const OutputFormat& _format) const;

    // A host waits on it without the device's lock, so it may outlive the stop, which closes it.
    std::shared_ptr<FrameSlot> Slot() const noexcept { return m_slot; }

private:
    // These run on the thread.
    void RunThread();
    void FeedBoard();
    bool WantsFrame(const AUTOCIRCULATE_STATUS& _status) const;
    bool WaitForInterrupt(const AUTOCIRCULATE_STATUS& _status);
    bool BoardChoosesAtTheNextInterrupt() const;
    void FillBeforeTheStart(const AUTOCIRCULATE_STATUS& _status);
    void StartRing(const AUTOCIRCULATE_STATUS& _status);
    void AskForLtcOutputs(const AUTOCIRCULATE_STATUS& _status);
    void FollowSoundRestart(const AUTOCIRCULATE_STATUS& _status);
    ULWord FollowDropsSinceTheCut(ULWord _droppedBefore, std::span<uint8_t>& _audio);
    void NoteTransfer(ULWord _droppedBefore);
    void OnNextFrame(const PlayableFrame& _frame, ULWord _droppedBefore);
    void InsertAncillary(const PlayableFrame& _frame);
    void UpdateStatistics(IKXFrame& _frame);
    std::wstring StepTimes();
    // For a host that is late, and after the thread at a stop: a ring that runs dry repeats its last frame.
    // False when the board took nothing.
    bool SendLastPictureWithoutPackets();

    const BoardChannel& m_board;
    const OutputOwner m_owner;
    // Held while the claim is made and while it is given back.
    std::optional<BoardStartLock> m_boardTurn;
    OutputClaim m_claim;
    const NTV2FrameRate m_frameRate;
    const bool m_outputsVanc;
    const std::shared_ptr<FrameSlot> m_slot;

    // The thread's own.
    AUTOCIRCULATE_TRANSFER m_transfer;
    OutputTimecode m_timecode;
    const bool m_interruptsPerField;
    bool m_subscribed = false;
    // The ring starts once the host's first frames are on the board.
    bool m_ringStarted = false;
    int m_interruptsBeforeTheStart = 0;
    // The last wait for an interrupt ended without one.
    bool m_lastWaitUnanswered = false;
    // As the last transfer found them: frames that the board dropped since make it start its sound again.
    std::optional<ULWord> m_droppedAtLastTransfer;
    bool m_drivesLtc = false;
    ULWord m_nextLtcRequest = 0;  // in frames played
    MClock m_clock;
    int64_t m_lastStep = 0;
    // Whose picture the last transfer sent: the host's frame or its fill. Held, so that it can be sent again; none
    // before the first transfer.
    CComPtr<IKXFrame> m_lastPicture;
    unsigned long m_lastPictureBytes = 0;

    CSimpleThreadBase m_thread;
};

}  // namespace kx
