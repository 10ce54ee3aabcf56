// Turns a frame's "SCTE-104" text into an ancillary packet. Any thread.
#pragma once

#include <kestrix/frame.h>

#include <ajaanc/includes/ancillarylist.h>

namespace kx {

// A text that describes no message that can go on air adds nothing, and is logged.
void EmbeddCue(IKXFrame& _frame, AJAAncillaryList& _packets);

}  // namespace kx
