// Puts a board into the state that a plan describes. For the channel's capture thread, which holds the plan's channels.
// Each step throws when the board refuses what the picture or the sound depends on, and records in `_changes` what it
// changed, so that a set-up that fails part-way can be undone.
#pragma once

#include "aja/board_changes.h"
#include "base/thread.h"
#include "capture/input_plan.h"

namespace kx {

// False when the thread was asked to stop during one of the pauses.
[[nodiscard]] bool SetupVideo(const BoardChannel& _board, const InputPlan& _plan, bool _multiformat,
                              const CSimpleThreadBase& _thread, BoardChanges& _changes);

// Gives the audio system that it has set up, all but its channel count and rate, which another channel may share.
NTV2AudioSystem SetupAudio(const BoardChannel& _board, const InputPlan& _plan, BoardChanges& _changes);

void RouteInputSignal(const BoardChannel& _board, const InputPlan& _plan, BoardChanges& _changes);

// Before there is a plan: turns the channel's SDI connectors, `_count` of them, into inputs.
void TurnToReceive(const BoardChannel& _board, int _count, BoardChanges& _changes);

// A connector turned from output to input may report a wrong format for some frames (AJA says about 10). Its turn is
// remembered by board and connector for the whole process, until the frames have been counted, so that a capture
// started again in place, which finds the connector turned already, still waits. Any thread may call these.
bool IsSettling(std::wstring_view _board, const std::vector<NTV2Channel>& _connectors);
// A field or a frame of the board has gone by, as an interrupt of the channel that reads them tells.
void CountSettlingInterrupt(std::wstring_view _board, const std::vector<NTV2Channel>& _connectors);

// Undoes the set-up of one frame store. It does not throw.
void StopFrameStore(CNTV2Card& _card, NTV2Channel _store, bool _disconnect) noexcept;

}  // namespace kx
