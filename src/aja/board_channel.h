// One channel of an open board, and the steps on it that capture and playout share. The card must outlive it.
#pragma once

#include <span>
#include <vector>

#include "aja/locker.h"

#include <kestrix/media.h>
#include <ntv2card.h>

namespace kx {

// The frame stores, and links, of a picture in four quadrants.
constexpr int kQuadrants = 4;

// A frame store takes a new format more surely when it comes from another one, and needs a while to settle in either.
constexpr NTV2VideoFormat kNeutralFormat = NTV2_FORMAT_1080i_5994;
constexpr DWORD kNeutralFormatMs = 100;
constexpr DWORD kSettleMs = 300;

constexpr UWord kRingFrames = 7;
constexpr ULWord kAncBufferBytes = 2048;

// The board's audio samples.
constexpr int kBoardSampleBits = 32;

constexpr int SamplesPerSecond(NTV2AudioRate _rate) noexcept {
    return _rate == NTV2_AUDIO_96K ? 96000 : 48000;
}

constexpr NTV2Channel ChannelAfter(NTV2Channel _channel, int _steps) noexcept {
    return static_cast<NTV2Channel>(_channel + _steps);
}

std::vector<NTV2Channel> ChannelsFrom(NTV2Channel _first, int _count);

// A widget's input, and the output that feeds it.
struct Route {
    NTV2InputCrosspointID input;
    NTV2OutputCrosspointID output;

    bool operator==(const Route&) const = default;
};

struct BoardChannel {
    CNTV2Card& card;
    NTV2DeviceID model;
    ChannelName name;

    NTV2Channel Channel() const noexcept { return name.channel; }

    // Whether the board has that many frame stores from this one on.
    bool HasChannels(int _count) const;
    bool HasConverter(NTV2Channel _converter) const;

    // In their order. Throws when the board refuses one.
    void Connect(std::span<const Route> _routes) const;

    // Where the picture begins in the board's frame, behind any VANC lines.
    ULWord PictureOffset(NTV2FrameBufferFormat _pixelFormat) const;

    // The format that an audio system really has. Throws when the board does not tell.
    AudProps AudioFormatOf(NTV2AudioSystem _system) const;
};

}  // namespace kx
