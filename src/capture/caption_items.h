// Gives a captured frame the captions of its ancillary data, as the items "C608" and "C708". Any thread.
#pragma once

#include <kestrix/frame.h>

#include <span>

namespace kx {

// Throws when the frame does not take an item.
void ExtractClosedCaptionData(std::span<const uint8_t> _buffer, IKXFrame& _frame);

}  // namespace kx
