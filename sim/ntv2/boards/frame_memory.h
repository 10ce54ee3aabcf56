// What the board's memory holds, frame by frame, as the host wrote it by transfers and DMA. Used under the rig's lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "boards/pixels.h"

namespace ntv2sim {

// The bytes of a frame from its first, and the raster and layout that they were written in.
struct WrittenFrame {
    std::shared_ptr<const uint8_t[]> bytes;
    size_t size = 0;
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat layout = NTV2_FBF_INVALID;
    size_t pictureAt = 0;
};

// How a frame store reads a frame: its raster, layout and VANC lines.
struct Reading {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat layout = NTV2_FBF_INVALID;
    NTV2VANCMode vancMode = NTV2_VANCMODE_OFF;
};

class FrameMemory {
public:
    // Replaces whatever the frames that it reaches held.
    void Write(uint64_t _address, WrittenFrame _frame);
    // What a frame store scanning from _address shows in _reading: the bytes found there, read as a board reads them,
    // whatever they were written as. Memory that no host wrote is black.
    Picture Scan(uint64_t _address, const Reading& _reading) const;

private:
    // A scan that reads beyond what was written lengthens the frame, which holds the same.
    mutable std::map<uint64_t, WrittenFrame> m_frames;
};

}  // namespace ntv2sim
