// Moves the frames of one set-up out of the board's ring into frames of the runtime. For the channel's capture thread.
#pragma once

#include <kestrix/frame.h>

#include <deque>
#include <vector>

#include "capture/frame_times.h"
#include "capture/input_plan.h"
#include "com/ptr.h"
#include "props/node.h"

namespace kx {

class InputFrames {
public:
    // `_board` is the channel that circulates. `_afterGap` says that frames came before, so that the first is a break.
    InputFrames(const BoardChannel& _board, const InputPlan& _plan, const AudProps& _audio, XMLParse::XMLNodePtr _props,
                bool _afterGap);

    const AVProps& Format() const noexcept { return m_format; }

    // The oldest frame in the ring. Nothing when it could not be had: then it either stays in the ring, or the next
    // frame is marked as a break.
    CComPtr<IKXFrame> Next(bool _withAudio);

private:
    CComPtr<IKXFrame> CreateFrame(const AVProps& _format) const;
    bool Transfer(BYTE* _picture, bool _withAudio);
    // What the transfer's counts tell of the board's drops.
    struct DropNews {
        bool isBreak = false;        // the first frame after a gap
        bool packetsSpoilt = false;  // the packets may be another frame's
    };

    DropNews FollowDrops();
    void Describe(IKXFrame& _frame, const AVProps& _format, bool _isBreak);
    std::optional<CRP188> ReadTimecode() const;
    void AttachAncillary(IKXFrame& _frame) const;

    const BoardChannel m_board;
    const XMLParse::XMLNodePtr m_props;
    const NTV2InputSource m_source;
    const NTV2FrameBufferFormat m_pixelFormat;
    const TimecodeFormat m_timecodeFormat;
    const AVProps m_format;
    const ULWord m_pictureBytes;
    const bool m_readsAncillary;

    AUTOCIRCULATE_TRANSFER m_transfer;
    std::vector<ULWord> m_audio;
    std::vector<ULWord> m_ancField1;
    std::vector<ULWord> m_ancField2;

    // Frames that the board dropped, and the transfer that brings the first frame after them.
    struct Gap {
        int64_t firstAfter;
        ULWord frames;
    };

    FrameTimes m_times;
    int64_t m_frameCount = 0;
    int64_t m_audioSamples = 0;
    int64_t m_transfers = 0;
    int64_t m_droppedBefore = 0;  // by the board, before the present frame
    ULWord m_lastDropped = 0;
    std::deque<Gap> m_gaps;
    bool m_lostAFrame;
};

}  // namespace kx
