// What AJA's driver does on its own to the outputs of a board, in every task mode but disabled. Used under the rig's
// lock.
#pragma once

#include "boards/studio.h"

namespace ntv2sim {

// As the driver's output monitor: each SDI output's standard, 3G and level B, 6G and 12G modes, and the HDMI
// output's standard, rate and colour space follow the frame store or input that the output's route comes from, each
// SDI output by what it can do itself. An output without a route keeps what it has.
void FollowRoutes(Studio& _studio, Board& _board);

}  // namespace ntv2sim
