/*
 * Answers what a board model offers from the SDK's feature tables, and reads or routes one channel
 * through its card. Connect and AudioFormatOf throw when a board call is refused.
 */
#include "aja/board_channel.h"

#include "aja/board_call.h"

#include <ntv2devicefeatures.h>
#include <ntv2formatdescriptor.h>

namespace kx {

std::vector<NTV2Channel> ChannelsFrom(NTV2Channel _first, int _count) {
    std::vector<NTV2Channel> channels(_count);
    for (int step = 0; step < _count; ++step) channels[step] = ChannelAfter(_first, step);
    return channels;
}

// Channels count from zero, so the sum is the number of stores needed: channel index 4 with four
// quadrants needs 8.
bool BoardChannel::HasChannels(int _count) const {
    return Channel() + _count <= NTV2DeviceGetNumFrameStores(model);
}

bool BoardChannel::HasConverter(NTV2Channel _converter) const {
    return _converter < NTV2DeviceGetNumCSCs(model);
}

void BoardChannel::Connect(std::span<const Route> _routes) const {
    // A refusal throws at once, and the routes before it stay connected.
    for (const Route& route : _routes) KX_BOARD_MUST(card.Connect(route.input, route.output));
}

ULWord BoardChannel::PictureOffset(NTV2FrameBufferFormat _pixelFormat) const {
    NTV2VANCMode vancMode = NTV2_VANCMODE_INVALID;
    NTV2Standard standard = NTV2_STANDARD_INVALID;
    // A failed read gives 0, the same offset as a frame without VANC lines.
    if (!card.GetVANCMode(vancMode, Channel()) || !card.GetStandard(standard, Channel())) return 0;
    const NTV2FormatDescriptor frame(standard, _pixelFormat, vancMode);
    return frame.GetFirstActiveLine() * frame.GetBytesPerRow();
}

AudProps BoardChannel::AudioFormatOf(NTV2AudioSystem _system) const {
    ULWord channels = 0;
    NTV2AudioRate rate = NTV2_AUDIO_48K;
    KX_BOARD_MUST(card.GetNumberAudioChannels(channels, _system));
    KX_BOARD_MUST(card.GetAudioRate(rate, _system));
    return {static_cast<int>(channels), SamplesPerSecond(rate), kBoardSampleBits};
}

}  // namespace kx
