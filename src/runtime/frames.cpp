/*
 * Copies a frame's time, formats and buffer addresses into records that start out zeroed. Each
 * function queries the object for its interface and drops that reference on return, so the
 * caller's own reference must keep the object alive while it uses the data pointers.
 */
#include "runtime/frames.h"

#include <cstdlib>

#include "com/ptr.h"

namespace kx {
namespace {

BYTE* VideoData(IKXFrame& _frame, VidProps& _props) noexcept {
    MVideoBuffer buffer{};
    if (FAILED(_frame.VideoBufferGet(&buffer))) return nullptr;
    if (buffer.pitch != 0) _props.nRowBytes = std::abs(buffer.pitch);
    // A pitch of 0 or more means that the first row is already the lowest. With no rows, the sum
    // below would step past the first row instead of back.
    if (!buffer.firstRow || buffer.pitch >= 0 || buffer.rows == 0) return buffer.firstRow;
    // With 1080 rows and a pitch of -7680, the last row lies 1079 * 7680 = 8286720 bytes below the
    // first.
    return buffer.firstRow + ptrdiff_t{buffer.rows - 1} * buffer.pitch;
}

BYTE* AudioData(IKXFrame& _frame) noexcept {
    unsigned int bytes = 0;
    BYTE* data = nullptr;
    return SUCCEEDED(_frame.AudioDataGet(&bytes, &data)) ? data : nullptr;
}

}  // namespace

MFrameTime KXFrame_TimeGet(IUnknown* _object) noexcept {
    MFrameTime time{};
    if (const auto frame = Query<IKXFrame>(_object)) frame->TimeGet(&time);
    return time;
}

MFrameInfo KXFrame_InfoGet(IUnknown* _object) noexcept {
    MFrameInfo info{};
    // IKXFrame is asked only when this interface is absent, not when its InfoGet fails.
    if (const auto preferred = Query<IKXFrameInfo>(_object)) {
        preferred->InfoGet(&info);
    } else if (const auto frame = Query<IKXFrame>(_object)) {
        frame->InfoGet(&info);
    }
    return info;
}

AVProps KXFrame_AVPropsGet(IUnknown* _object, int* _audioSamples, BYTE** _videoData, BYTE** _audioData,
                           bool* _isFrame) noexcept {
    const auto frame = Query<IKXFrame>(_object);
    AVProps props{};
    int audioSamples = 0;
    if (frame) frame->AVPropsGet(&props, &audioSamples);

    if (_audioSamples) *_audioSamples = audioSamples;
    // Must follow AVPropsGet, which would otherwise overwrite the row bytes that VideoData sets.
    if (_videoData) *_videoData = frame ? VideoData(*frame, props.video) : nullptr;
    if (_audioData) *_audioData = frame ? AudioData(*frame) : nullptr;
    if (_isFrame) *_isFrame = static_cast<bool>(frame);
    return props;
}

}  // namespace kx
