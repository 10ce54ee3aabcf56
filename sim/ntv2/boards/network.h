// The two networks between the IP boards of a rig: one joins every SFP 1, the other every SFP 2. Used under the rig's
// lock.
#pragma once

#include <deque>

#include "boards/board.h"

namespace ntv2sim {

// The values are the numbers of the first streams.
enum class Essence { Pictures = NTV2_VIDEO1_STREAM, Samples = NTV2_AUDIO1_STREAM, Packets = NTV2_ANC1_STREAM };

// The output whose stream of that essence the input's receiver takes.
std::optional<Connector> FindSender(const std::deque<Board>& _boards, Connector _input, Essence _essence);

// False when the input receives a video stream that was set up for another format than the picture's.
bool FitsStream(const Board& _board, Connector _input, NTV2VideoFormat _picture);

}  // namespace ntv2sim
