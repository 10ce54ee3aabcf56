// A frame's format in the board's terms. Any thread may call these, with any field values.
#pragma once

#include <kestrix/frame.h>

#include <optional>

#include "aja/board_channel.h"

namespace kx {

struct OutputFormat {
    NTV2VideoFormat video = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat pixels = NTV2_FBF_INVALID;

    bool operator==(const OutputFormat&) const = default;
};

// Whether the board has the size and rate of the completed record, in whatever pixel layout.
bool CanPlayVideoFormat(NTV2DeviceID _model, const VidProps& _video);

// Nothing when the board lacks the video format or the pixel layout.
std::optional<OutputFormat> OutputFormatOf(NTV2DeviceID _model, const VidProps& _video);

// How much of a frame's buffer goes to the board. Nothing unless the buffer is whole and has the board's rows.
std::optional<ULWord> PictureBytesOf(const MFrameInfo& _frame, const OutputFormat& _format);

}  // namespace kx
