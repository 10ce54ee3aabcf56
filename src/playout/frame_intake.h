// Turns what a host hands in into a frame of this process, in a layout that a board can read. Any thread.
#pragma once

#include <kestrix/frame.h>

#include "com/ptr.h"

namespace kx {

// An object of another process is wrapped by the runtime; kNoRuntime when there is none.
HRESULT KXFrame_FromObject(IUnknown* _object, CComPtr<IKXFrame>& _frame);

// A planar picture in system memory becomes 4:2:2. Any other frame, and one that cannot be converted, stays as it is.
// Null for a planar picture when there is no runtime to convert it.
CComPtr<IKXFrame> KXFrame_ToPacked(CComPtr<IKXFrame> _frame);

// Holds the calling thread for the frame's duration, in place of a board.
void KXFrame_Pace(IKXFrame* _frame);

}  // namespace kx
