// The ring of frames in the board's memory that AutoCirculate captures into. For the channel's capture thread.
#pragma once

#include "capture/input_plan.h"

namespace kx {

// Makes the ring; nothing circulates on the plan's frame stores. Throws when the board refuses.
void InitInputRing(const BoardChannel& _board, const InputPlan& _plan, NTV2AudioSystem _audioSystem);

}  // namespace kx
