// The ring of frames in the board's memory that AutoCirculate captures into. For the channel's capture thread.
#pragma once

#include "aja/board_changes.h"
#include "base/thread.h"
#include "capture/input_plan.h"

namespace kx {

// Makes the ring on `_board`, which is the plan's lead; nothing circulates on the plan's frame stores. Throws when the
// board refuses, and E_ABORT when the thread is asked to stop while another device is making its ring. The ring is
// stopped, and its frame stores turned back, when `_changes` are undone.
void InitInputRing(const BoardChannel& _board, const InputPlan& _plan, NTV2AudioSystem _audioSystem,
                   const CSimpleThreadBase& _thread, BoardChanges& _changes);

}  // namespace kx
