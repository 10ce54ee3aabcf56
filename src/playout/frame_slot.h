// The place where one frame waits between a host's thread and the output thread. Its audio is copied as it
// arrives, so the host may give the frame new samples as soon as its call returns. Any thread may call it.
#pragma once

#include <kestrix/frame.h>

#include <optional>

#include "base/lock.h"
#include "com/ptr.h"
#include "playout/output_audio.h"

namespace kx {

// A frame that the board can play, as it was when it was checked.
struct PlayableFrame {
    CComPtr<IKXFrame> frame;
    MFrameInfo info{};
    unsigned long pictureBytes = 0;
    std::span<uint8_t> audio;  // in the board's format; given by Take, and good until the next
};

class FrameSlot {
public:
    FrameSlot(const AudProps& _boardAudio, NTV2FrameRate _frameRate, XMLParse::XMLNodePtr _props)
        : m_audio(_boardAudio, _frameRate, std::move(_props)) {}

    // Waits up to half a second for the place. kTimeout when it stays taken, E_ABORT when the slot is closed.
    HRESULT Put(PlayableFrame _frame);

    // Waits for a frame; nothing when the slot is closed.
    std::optional<PlayableFrame> Take();
    // Nothing also when no frame is there. A put that waits for the place is only woken, and is waited for.
    std::optional<PlayableFrame> TryTake();

    // The sound of a picture that goes once more: silence, as long as a frame's. Good until the next call, so for the
    // thread that takes the frames.
    std::span<uint8_t> Silence();
    // The board starts its sound again with the next block that is taken, the silence's or a frame's; or it started it
    // _blocksSince blocks before.
    void StartSoundAgain(uint32_t _blocksSince = 0);
    // The board starts its sound again with the block last taken: the block cut again from its frame's first sample,
    // good until the next is taken.
    std::span<uint8_t> CutSoundAgain();

    // Ends all waits, for good. True when a frame was left in it.
    bool Close() noexcept;

    // How many puts wait for the place now.
    int WaitingPuts() const;

private:
    std::optional<PlayableFrame> TakeLocked();

    mutable CriticalSection m_lock;
    ConditionVariable m_changed;
    std::optional<PlayableFrame> m_frame;
    OutputAudio m_audio;
    int m_waitingPuts = 0;
    bool m_closed = false;
};

}  // namespace kx
