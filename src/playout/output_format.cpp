/*
 * Translates a frame's properties into the SDK's video and pixel formats, and works out how many
 * bytes of its picture go to the board. The public functions put the record through
 * VidProps_Normalized before they read it, and PictureBytesOf expects a format such as
 * OutputFormatOf returns.
 */
#include "playout/output_format.h"

#include <algorithm>

#include "aja/format_maps.h"
#include "media/video_props.h"

#include <ntv2devicefeatures.h>
#include <ntv2formatdescriptor.h>

namespace kx {
namespace {

// NTSC often comes with 480 of its 486 lines.
constexpr int64_t kMostLinesMissing = 6;

NTV2VideoFormat BoardFormatOf(NTV2DeviceID _model, const VidProps& _completed) {
    const NTV2VideoFormat format = VideoFormat2NTV2(_completed.videoFormat, _model);
    return format != NTV2_FORMAT_UNKNOWN && NTV2DeviceCanDoVideoFormat(_model, format) ? format : NTV2_FORMAT_UNKNOWN;
}

}  // namespace

bool CanPlayVideoFormat(NTV2DeviceID _model, const VidProps& _video) {
    return BoardFormatOf(_model, VidProps_Normalized(_video)) != NTV2_FORMAT_UNKNOWN;
}

std::optional<OutputFormat> OutputFormatOf(NTV2DeviceID _model, const VidProps& _video) {
    const VidProps video = VidProps_Normalized(_video);
    const OutputFormat format{BoardFormatOf(_model, video), FourCC2NTV2PixelFormat(video.fourCC)};
    const bool playable = format.video != NTV2_FORMAT_UNKNOWN && format.pixels != NTV2_FBF_INVALID &&
                          NTV2DeviceCanDoFrameBufferFormat(_model, format.pixels);
    return playable ? std::optional(format) : std::nullopt;
}

std::optional<ULWord> PictureBytesOf(const MFrameInfo& _frame, const OutputFormat& _format) {
    const VidProps video = VidProps_Normalized(_frame.props.video);
    const NTV2FormatDescriptor raster(_format.video, _format.pixels);
    const auto bytes = static_cast<ULWord>(VidProps_BufferSize(video));
    const bool whole = _frame.videoData && bytes != 0 && _frame.videoBytes >= bytes;
    // The result is a bare byte count without a row pitch, so padded rows cannot be allowed for
    // and must be refused. The sign of nRowBytes does not matter here.
    const bool sameRows = video.width == int64_t{raster.GetRasterWidth()} &&
                          std::abs(int64_t{video.nRowBytes}) == raster.GetBytesPerRow();
    // Widened before std::abs, as the smallest int has no positive counterpart. Against 486
    // visible lines, 480 pass and 479 do not.
    const bool enoughLines = std::abs(int64_t{video.height}) + kMostLinesMissing >= raster.GetVisibleRasterHeight();
    // A buffer larger than the board's raster is cut to the raster's size.
    return whole && sameRows && enoughLines ? std::optional(std::min(bytes, raster.GetTotalBytes())) : std::nullopt;
}

}  // namespace kx
