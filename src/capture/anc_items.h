// Gives a captured frame its ancillary packets as texts: one for each line, the lists of the lines, and "SCTE-104".
// Any thread.
#pragma once

#include <kestrix/frame.h>

#include <span>

namespace kx {

struct AncSpaces {
    bool vanc = false;
    bool hanc = false;
};

// Gives the number of packets attached. Throws when the frame does not take a text.
int ReadAndEmbeddANC(std::span<const uint8_t> _buffer, AncSpaces _wanted, IKXFrame& _frame);

}  // namespace kx
