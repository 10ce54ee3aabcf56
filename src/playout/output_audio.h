// Cuts the audio of the host's frames, in whatever format, into the blocks that the board plays with each picture.
// It has no lock: its owner serialises every call.
#pragma once

#include <kestrix/frame.h>

#include <optional>
#include <span>
#include <vector>

#include "audio/audio_buffer.h"
#include "props/node.h"

#include <ntv2enums.h>

namespace kx {

class OutputAudio {
public:
    OutputAudio(const AudProps& _boardFormat, NTV2FrameRate _frameRate, XMLParse::XMLNodePtr _props);

    void Queue(const MFrameInfo& _frame);

    // Takes the next block, filled up with silence. It is good until the next one is taken.
    std::span<uint8_t> Next();
    // A block of silence for a picture that goes once more: the board plays the blocks of its transfers as one
    // stream, at its own cadence from the start, so a repeat without sound would put the sound ahead of the pictures
    // after it, and one of another length would move each picture's sound off the start of its frame. What is queued
    // waits for the next frame. Good until the next block is taken.
    std::span<uint8_t> Silence();
    // The board starts its sound again with the next block, which it plays from the start of that block's picture and
    // at its cadence from there: the samples left of earlier frames, which would make the sound late, are let go
    // before it, and the blocks follow the cadence from its first step. _blocksSince counts the blocks already taken
    // since the one that started it.
    void StartAgain(uint32_t _blocksSince = 0) { m_startsAgain = _blocksSince; }
    // The same for the block last taken, which was cut before the board's restart was known: it is cut again from its
    // frame's first sample, to the length of the cadence's first step, and the samples of earlier frames in front of
    // it are let go. Good until the next block is taken.
    std::span<uint8_t> CutAgain();

private:
    int CountOf(uint32_t& _cadenceFrame) const;
    int Remove(int _samples);
    void DropOverflow(int _left);
    void LetGoOfEarlierFrames();

    const NTV2FrameRate m_frameRate;
    const XMLParse::XMLNodePtr m_props;
    MAudioBuffer2 m_audBuffer;
    std::vector<uint8_t> m_silence;
    uint32_t m_cadenceFrame = 0;  // of the blocks since the board started its sound, as it counts its frames
    int m_earlier = 0;            // the samples left of earlier frames, in front of the queue
    std::optional<uint32_t> m_startsAgain;
    // The block last taken, and the samples of earlier frames at its front.
    std::span<uint8_t> m_block;
    int m_earlierInBlock = 0;
    std::vector<uint8_t> m_cutAgain;
};

}  // namespace kx
