// Reads the records of an object that may be a frame. They are all zero for a null object and for one that is no frame.
// Any thread may call these.
#pragma once

#include <kestrix/frame.h>

namespace kx {

MFrameTime KXFrame_TimeGet(IUnknown* _object) noexcept;

// Through IKXFrameInfo where the object answers it, else through IKXFrame.
MFrameInfo KXFrame_InfoGet(IUnknown* _object) noexcept;

// `_audioSamples` counts per channel. `_videoData` is the picture's lowest address, also when its rows run bottom-up;
// asking for it makes the result's row bytes those of the buffer, and positive.
AVProps KXFrame_AVPropsGet(IUnknown* _object, int* _audioSamples = nullptr, BYTE** _videoData = nullptr,
                           BYTE** _audioData = nullptr, bool* _isFrame = nullptr) noexcept;

}  // namespace kx
