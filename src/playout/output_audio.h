// Cuts the audio of the host's frames, in whatever format, into the blocks that the board plays with each picture.
// It has no lock: its owner serialises every call.
#pragma once

#include <kestrix/frame.h>

#include <span>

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

private:
    int Remove(int _samples);
    void DropOverflow(int _left);

    const NTV2FrameRate m_frameRate;
    const XMLParse::XMLNodePtr m_props;
    MAudioBuffer2 m_audBuffer;
    uint32_t m_cadenceFrame = 0;
};

}  // namespace kx
