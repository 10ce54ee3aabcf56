// The arithmetic behind IKXFormat: the standard lists, how a request is completed, how the result is computed.
// Plain functions of their arguments, for any thread.
#pragma once

#include <kestrix/device.h>
#include <kestrix/media.h>

#include <vector>

namespace kx {

// Every row of the format table, from eMVF_Custom to eMVF_Disabled.
std::vector<VidProps> StandardVideoFormats();

// "Not specified", then the usual mixes of sample size, rate and channel count, then "disabled".
std::vector<AudProps> StandardAudioFormats();

// Whether two entries of a list mean the same. Row bytes and the channel mask do not count.
bool IsSameFormat(const VidProps& _left, const VidProps& _right);
bool IsSameFormat(const AudProps& _left, const AudProps& _right);

// A host's video format in its two roles.
struct VideoRequest {
    VidProps toStore{};  // as given: a field that was left open stays open
    VidProps toCheck{};  // with the open fields filled in, for a device to judge and for the list
};

// `_output` is the stored output format.
VideoRequest CompleteVideoRequest(eMFormatType _type, const VidProps& _given, const VidProps& _output,
                                  bool _defaultPixelFormat);

// A request that gives only some fields takes the others from the stored format.
AudProps CompleteAudioRequest(const AudProps& _given, const AudProps& _stored);

// The input after the adjustment, overridden by the fields that the output gives.
VidProps ResultVideo(const VidProps& _input, const VidProps& _adjustment, const VidProps& _output);
AudProps ResultAudio(const AudProps& _input, const AudProps& _output);

}  // namespace kx
