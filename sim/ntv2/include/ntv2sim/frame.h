// What travels over a cable in one frame's time, and the connectors at its ends. Plain values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "ntv2publicinterface.h"
#include "ntv2sim/picture.h"

namespace ntv2sim {

// SDI 1 is input 1 or output 1, by where it is used. The streams of an IP board count as its SDI connectors.
struct Connector {
    enum class Kind { Sdi, Hdmi, Analog, Reference };

    Kind kind = Kind::Sdi;
    int index = 0;  // from 0
    int board = 0;

    auto operator<=>(const Connector&) const = default;  // NOLINT(modernize-use-nullptr): a false alarm
};

// _number counts from 1, as on the board's bracket.
constexpr Connector Sdi(int _number, int _board = 0) {
    return {Connector::Kind::Sdi, _number - 1, _board};
}

constexpr Connector Hdmi(int _number = 1, int _board = 0) {
    return {Connector::Kind::Hdmi, _number - 1, _board};
}

constexpr Connector Analog(int _board = 0) {
    return {Connector::Kind::Analog, 0, _board};
}

constexpr Connector Reference(int _board = 0) {
    return {Connector::Kind::Reference, 0, _board};
}

struct Audio {
    int channels = 0;  // 0: the signal carries no audio at all
    NTV2AudioRate rate = NTV2_AUDIO_48K;
    std::vector<int32_t> samples;  // interleaved

    bool operator==(const Audio&) const = default;
};

// The ancillary packets of field 1 and field 2, in the board's packet format.
using Ancillary = std::array<std::vector<uint8_t>, 2>;

struct Timecodes {
    NTV2_RP188 vitc{};
    NTV2_RP188 ltc{};
    NTV2_RP188 vitcField2{};
};

struct Frame {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    Picture picture;  // RGB on an SDI connector is a dual-link signal
    Audio audio;
    Timecodes timecodes;
    Ancillary ancillary;
    // False while the frame store behind an output has nothing new, and shows black or its last picture again.
    bool fresh = true;
};

// A source of numbered frames: Picture::Pattern of the number, unbroken audio, no timecode and no packets.
struct AJAExport Generator {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    bool rgb = false;
    int audioChannels = 16;
    NTV2AudioRate audioRate = NTV2_AUDIO_48K;
    // Changes a frame before it leaves. It runs under the rig's lock, on any thread, and may see a number twice.
    std::function<void(uint32_t, Frame&)> edit = nullptr;
    // Sends an SMPTE 352 payload identifier on SDI. Each link of squares names its own picture, as the SDK spells the
    // identifier of a square; each link of two-sample interleave names the quad-link 2160-line picture.
    bool payloadId = true;

    // The frame that is sent as _number; the first is 0.
    Frame FrameAt(uint32_t _number) const;

    // The value sent on _channel (from 0), _position samples after the start of frame 0.
    static constexpr int32_t Sample(uint64_t _position, int _channel) {
        return static_cast<int32_t>(((_position + 1) << 12U) | (static_cast<uint64_t>(_channel) << 8U));
    }
};

}  // namespace ntv2sim
