// How a channel captures the signal on its input: format, frame stores and routes. Making a plan changes nothing on
// the board. Any thread may call these.
#pragma once

#include <optional>
#include <vector>

#include "aja/board_channel.h"

namespace kx {

// What a start asks for. The signal decides the rest.
struct InputRequest {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    bool quadrants = false;  // the channel's SDI input and the next three carry one picture
    bool rgb = false;
    int audioChannels = 0;  // 0 for as many as the board has
    NTV2AudioRate audioRate = NTV2_AUDIO_48K;
};

InputRequest MakeInputRequest(const BoardChannel& _board, const AVProps& _wanted, NTV2InputSource _source);

// What is on a connector.
struct InputSignal {
    NTV2InputSource source = NTV2_INPUTSOURCE_INVALID;
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    bool rgb = false;  // told for HDMI only

    bool operator==(const InputSignal&) const = default;
};

// Without a payload identifier the board cannot tell a segmented progressive picture from an interlaced one, and takes
// the word of a request for a progressive picture.
InputSignal ReadInputSignal(const BoardChannel& _board, const InputRequest& _request, NTV2InputSource _source);

struct InputPlan {
    enum class Layout {
        Single,     // one frame store
        Quadrants,  // four SDI inputs into four frame stores
        Pair,       // 4K interleaved over two frame stores: from HDMI, or from four SDI links of two-sample interleave
    };

    InputSignal signal;
    Layout layout = Layout::Single;
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat pixelFormat = NTV2_FBF_8BIT_YCBCR;
    VidProps video{};  // of the frames
    std::vector<NTV2Channel> stores;
    std::vector<NTV2Channel> lenders;  // other channels, whose converters or connectors it uses
    std::vector<Route> routes;

    // The frame store that circulates. Only for 4K on HDMI may it be another than the channel's own.
    NTV2Channel Lead() const noexcept { return stores.front(); }
};

// Nothing, and the reason in the log, when the channel cannot capture the signal.
std::optional<InputPlan> MakeInputPlan(const BoardChannel& _board, const InputRequest& _request,
                                       const InputSignal& _signal);

}  // namespace kx
