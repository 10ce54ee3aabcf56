// Which SDI connectors of a board were turned from output to input so lately that what they report cannot be trusted
// yet: AJA says that a board may take about 10 frames to report the format that arrives. Whoever turns a connector, a
// capture, a keying playout or a failed start's undo, in any process of the desktop, notes it in memory that they all
// see, and the capture that reads the connector counts the frames off. Any thread may call.
#pragma once

#include <vector>

#include "aja/locker.h"

namespace kx {

// Beyond the board's "about 10" frames, for a margin, in interrupts: an interlaced picture interrupts at each field,
// and the format that would tell which is the one that cannot be trusted yet.
inline constexpr LONG kSettlingInterrupts = 2 * 12;

void NoteTurnToReceive(const ChannelName& _board, NTV2Channel _connector);
bool IsSettling(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors);
// One interrupt of the reader's channel, for each of the connectors.
void CountSettlingInterrupt(const ChannelName& _board, const std::vector<NTV2Channel>& _connectors);

}  // namespace kx
