// One line about a frame, for the log. Any thread may call these.
#pragma once

#include <kestrix/frame.h>

#include <string>

namespace kx {

std::wstring KXFrame_InfoStr(IKXFrame* _frame);

// For an object that may be no frame.
std::wstring KXFrame_InfoStrUnk(IUnknown* _object);

}  // namespace kx
