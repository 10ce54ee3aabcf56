// Puts a board into the state that a plan describes. For the channel's capture thread, which holds the plan's channels.
// Each step throws when the board refuses what the picture or the sound depends on, and records in `_changes` what it
// changed, so that a set-up that fails part-way can be undone.
#pragma once

#include "aja/board_changes.h"
#include "aja/channel_locks.h"
#include "base/thread.h"
#include "capture/input_plan.h"

namespace kx {

// False when the thread was asked to stop during one of the pauses.
[[nodiscard]] bool SetupVideo(const BoardChannel& _board, const InputPlan& _plan, bool _multiformat,
                              const CSimpleThreadBase& _thread, BoardChanges& _changes);

// Gives the audio system that it has set up, all but its channel count and rate, which another channel may share.
// Nothing where a capture of another channel takes its sound from that system out of another input: the capture then
// goes without sound, and leaves the other's input as it is.
std::optional<NTV2AudioSystem> SetupAudio(const BoardChannel& _board, const InputPlan& _plan,
                                          const ChannelLocks& _locks, BoardChanges& _changes);

void RouteInputSignal(const BoardChannel& _board, const InputPlan& _plan, BoardChanges& _changes);

// Before there is a plan: turns the channel's SDI connectors, `_count` of them, into inputs.
void TurnToReceive(const BoardChannel& _board, int _count, BoardChanges& _changes);

// Undoes the set-up of one frame store. It does not throw.
void StopFrameStore(CNTV2Card& _card, NTV2Channel _store, bool _disconnect) noexcept;

}  // namespace kx
