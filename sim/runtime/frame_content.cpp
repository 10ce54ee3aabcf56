#include "sim/runtime/frame_content.h"

#include <cstdlib>

#include "base/clock.h"
#include "base/text.h"
#include "com/error.h"
#include "media/aud_props.h"
#include "media/fourcc.h"
#include "media/video_props.h"
#include "sim/runtime/pixels.h"

namespace kx::sim {
namespace {

bool HasPicture(const VidProps& _props) {
    return _props.videoFormat != eMVF_Disabled && _props.width > 0 && _props.height != 0;
}

bool IsSameSampleFormat(const AudProps& _left, const AudProps& _right) {
    return _left.channels == _right.channels && _left.sampleRate == _right.sampleRate &&
           _left.bitsPerSample == _right.bitsPerSample;
}

}  // namespace

FrameContent FrameContent::Create(const AVProps& _props, std::wstring_view _options) {
    FrameContent content{.props = _props};
    content.values.numbers[kValueCreationTime] = LocalFileTime();
    VidProps& video = content.props.video;
    video = VidProps_Normalized(video);
    video.gpuFormat = ContainsNoCase(_options, L"gpu=false") ? 0 : _props.video.gpuFormat;
    if (!HasPicture(video) || video.gpuFormat != 0) return content;

    const uint32_t bytes = VidProps_BufferSize(video);
    if (bytes == 0) Throw(kFormatNotUsable);
    content.picture = Picture(bytes);
    if (!ContainsNoCase(_options, L"no_fill=true")) FillBlack(video, content.picture.Bytes());
    return content;
}

FrameContent FrameContent::Converted(uint32_t _fourCC) const {
    if (_fourCC == 0 || _fourCC == props.video.fourCC) return *this;

    // The properties can have been set to anything since the picture was made.
    const VidProps from = VidProps_Normalized(props.video);
    const size_t needed = VidProps_BufferSize(from);
    const bool offered = Img_IsPlanar(from.fourCC) && (_fourCC == kFourCC_UYVY || _fourCC == kFourCC_HDYC);
    if (!offered || !HasPicture(from) || needed == 0 || needed > picture.Bytes().size()) Throw(kFormatNotUsable);

    FrameContent copy{props, time, audio, values, event};
    VidProps& to = copy.props.video;
    to = from;
    to.fourCC = _fourCC;
    to.nRowBytes = Img_RowSize(_fourCC, to.width);
    const uint32_t bytes = VidProps_BufferSize(to);
    if (bytes == 0) Throw(kFormatNotUsable);
    copy.picture = Picture(bytes);
    PackPlanar(from, picture.Bytes().data(), to, copy.picture.Bytes().data());
    return copy;
}

void FrameContent::AppendAudio(const AudProps& _props, std::span<const BYTE> _samples) {
    if (_samples.empty()) return;
    if (!AudProps_IsValid(_props) || (!audio.empty() && !IsSameSampleFormat(_props, props.audio))) Throw(E_INVALIDARG);
    audio.insert(audio.end(), _samples.begin(), _samples.end());
    props.audio = _props;
}

int FrameContent::AudioSamples() const {
    const size_t block = AudProps_BlockSize(props.audio);
    return block > 0 ? static_cast<int>(audio.size() / block) : 0;
}

std::vector<BYTE> FrameContent::AudioChannel(int _channel) const {
    if (_channel < 0 || _channel >= props.audio.channels) return {};
    const size_t bytes = AudProps_BlockSize(props.audio) / props.audio.channels;
    const size_t count = AudioSamples();
    std::vector<BYTE> samples;
    for (size_t sample = 0; sample < count; ++sample) {
        const BYTE* first = audio.data() + (sample * props.audio.channels + _channel) * bytes;
        samples.insert(samples.end(), first, first + bytes);
    }
    return samples;
}

MVideoBuffer FrameContent::VideoBuffer() const {
    const std::span<uint8_t> bytes = picture.Bytes();
    const VidProps video = VidProps_Normalized(props.video);
    const int pitch = std::abs(video.nRowBytes);
    if (bytes.empty() || pitch == 0) return {};

    const size_t rows = std::min<size_t>(std::abs(video.height), bytes.size() / pitch);
    const bool bottomUp = video.height < 0 && rows > 0;
    return {.firstRow = bytes.data() + (bottomUp ? (rows - 1) * pitch : 0),
            .bytes = static_cast<unsigned int>(bytes.size()),
            .rows = static_cast<unsigned int>(rows),
            .pitch = bottomUp ? -pitch : pitch};
}

}  // namespace kx::sim
