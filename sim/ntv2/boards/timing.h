// The rig's time, and what the boards need to know about a video format. Any thread may call these.
#pragma once

#include <chrono>
#include <cstdint>

#include "ntv2enums.h"

namespace ntv2sim {

// In this unit every frame of every rate is a whole number long.
using Time = std::chrono::duration<int64_t, std::ratio<1, 240'000>>;

enum class Level { A, B };

struct Raster {
    // One name for all spellings of a picture: level A, and 4K as a single image.
    NTV2VideoFormat canonical = NTV2_FORMAT_UNKNOWN;
    // The format of the 1080-line part, and how often that is doubled: 1 for 4K, 2 for 8K.
    NTV2VideoFormat base = NTV2_FORMAT_UNKNOWN;
    int doublings = 0;
    int width = 0;
    int height = 0;
    NTV2FrameRate rate = NTV2_FRAMERATE_UNKNOWN;  // of whole pictures, also for level B
    Time period{};
};

// All zero for a value that is no format.
const Raster& RasterOf(NTV2VideoFormat _format);
bool Agree(NTV2VideoFormat _first, NTV2VideoFormat _second);
// The format itself where it has no such level.
NTV2VideoFormat AtLevel(NTV2VideoFormat _format, Level _level);
// What the SDK reads from the payload identifier of one of four links of two-sample interleave: the whole picture,
// named as squares, in level A even where the links carry level B.
NTV2VideoFormat QuadLinkPayloadId(NTV2VideoFormat _quarter);
// And of one of four square links: its own 1080-line picture, likewise in level A.
NTV2VideoFormat SquarePayloadId(NTV2VideoFormat _quarter);
// A 4K format as four squares or as a single image; any other as it is.
NTV2VideoFormat Spelled(NTV2VideoFormat _format, bool _squares);

int SamplesInFrame(NTV2VideoFormat _format, NTV2AudioRate _rate, uint64_t _frame);
uint64_t SamplesBeforeFrame(NTV2VideoFormat _format, NTV2AudioRate _rate, uint64_t _frame);

}  // namespace ntv2sim
