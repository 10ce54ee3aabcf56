#include "framework/format_rules.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "media/aud_props.h"
#include "media/video_props.h"

namespace kx {
namespace {

// In the order of the list.
constexpr int kSampleBits[] = {16, kFloatSamples, 32};
constexpr int kSampleRates[] = {96000, 48000, 44100, 32000, 22050, 16000, 11025, 8000};
constexpr int kChannelCounts[] = {2, 4, 6, 8, 10, 12, 14, 16, 1};

bool IsStandardDefinition(const VidProps& _format) {
    const int64_t lines = std::abs(int64_t{_format.height});
    if (_format.width == 720 && (lines == 576 || lines == 486 || lines == 480)) return true;
    return VideoFormat_GetRow(_format.videoFormat).sizeClass == kSizeSD;
}

// UYVY and HDYC are one layout with the colours of SD and of HD.
uint32_t FourCCForSize(uint32_t _fourCC, const VidProps& _format) {
    if (!Img_IsSameFourCC(_fourCC, kFourCC_UYVY)) return _fourCC;
    return IsStandardDefinition(_format) ? kFourCC_UYVY : kFourCC_HDYC;
}

bool IsSameLayout(VidProps _left, const VidProps& _right) {
    if (Img_IsSameFourCC(_left.fourCC, _right.fourCC)) _left.fourCC = _right.fourCC;
    return VidProps_IsEqual(_left, _right);
}

}  // namespace

std::vector<VidProps> StandardVideoFormats() {
    std::vector<VidProps> formats;
    for (const VideoFormatRow& row : VideoFormat_Table()) {
        VidProps format{};
        format.videoFormat = row.format;
        formats.push_back(VidProps_Normalized(format));
    }
    return formats;
}

std::vector<AudProps> StandardAudioFormats() {
    std::vector<AudProps> formats = {AudProps{}};
    for (const int bits : kSampleBits) {
        for (const int rate : kSampleRates) {
            for (const int channels : kChannelCounts) formats.push_back({channels, rate, bits, 0});
        }
    }
    formats.push_back({kAudioDisabled, 0, 0, 0});
    return formats;
}

bool IsSameFormat(const VidProps& _left, const VidProps& _right) {
    return VidProps_IsEqual(_left, _right);
}

bool IsSameFormat(const AudProps& _left, const AudProps& _right) {
    return _left.channels == _right.channels && _left.sampleRate == _right.sampleRate &&
           _left.bitsPerSample == _right.bitsPerSample;
}

VideoRequest CompleteVideoRequest(eMFormatType _type, const VidProps& _given, const VidProps& _output,
                                  bool _defaultPixelFormat) {
    VidProps toStore = _given;
    toStore.nRowBytes = 0;
    VidProps toCheck = toStore;
    if (_type != eMFT_Adjust) {
        if (VidProps_IsSet(toStore)) {
            if (_type == eMFT_Output && toStore.fourCC == 0) toStore.fourCC = FourCCForSize(_output.fourCC, toStore);
            VidProps_Normalize(toStore, _defaultPixelFormat);
            toCheck = toStore;
        } else if (!VidProps_IsBlank(toStore)) {
            toCheck = VidProps_Merge(toStore, _output, _defaultPixelFormat);
        }
        if (std::abs(toCheck.rate) < std::numeric_limits<double>::epsilon()) {
            toStore.rate = toCheck.rate = VideoFormat_GetRate(toCheck.videoFormat);
        }
    }
    if (Img_IsRGB(toStore.fourCC) && toStore.height > 0) toStore.height = -toStore.height;
    return {toStore, toCheck};
}

AudProps CompleteAudioRequest(const AudProps& _given, const AudProps& _stored) {
    const bool givesAField = _given.channels > 0 || _given.sampleRate > 0 || _given.bitsPerSample != 0;
    if (!givesAField || _given.channels < 0 || !AudProps_IsValid(_stored)) return _given;

    AudProps format = _given;
    if (format.channels == 0) format.channels = _stored.channels;
    if (format.sampleRate <= 0) format.sampleRate = _stored.sampleRate;
    if (format.bitsPerSample == 0) format.bitsPerSample = _stored.bitsPerSample;
    if (format.channelMask == 0 && format.channels == _stored.channels) format.channelMask = _stored.channelMask;
    return format;
}

VidProps ResultVideo(const VidProps& _input, const VidProps& _adjustment, const VidProps& _output) {
    VidProps source = _input;
    VidProps_Update(source, _adjustment);

    VidProps result = source;
    if (!VidProps_IsBlank(_output)) {
        result = VidProps_Merge(_output, source, true);
    } else if (_output.aspectX != 0 && _output.aspectY != 0) {
        result.aspectX = _output.aspectX;
        result.aspectY = _output.aspectY;
    }
    if (_adjustment.eInterlace == eMI_OneField) result.eInterlace = eMI_Progressive;
    if (IsSameLayout(result, source)) result.nRowBytes = source.nRowBytes;
    return VidProps_Normalized(result);
}

AudProps ResultAudio(const AudProps& _input, const AudProps& _output) {
    AudProps result = _input;
    if (_output.channelMask != 0) result.channelMask = _output.channelMask;
    if (_output.channels != 0) result.channels = _output.channels;
    if (_output.bitsPerSample != 0) result.bitsPerSample = _output.bitsPerSample;
    if (_output.sampleRate > 0) result.sampleRate = _output.sampleRate;
    return result;
}

}  // namespace kx
