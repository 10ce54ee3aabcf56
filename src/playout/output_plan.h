// How a channel plays a format: its frame stores, connectors and routes. Making a plan changes nothing on the board.
// Any thread may call it.
#pragma once

#include <optional>
#include <vector>

#include "playout/keying.h"
#include "playout/output_format.h"

namespace kx {

struct OutputPlan {
    enum class Layout {
        Single,       // up to 2K on one link, with keying
        Link12G,      // 4K on one link
        Quadrants4K,  // four frame stores, four links
        Quadrants8K,
    };

    OutputFormat format;
    Layout layout = Layout::Single;
    Keying keying;
    bool toHdmi = false;
    std::vector<NTV2Channel> stores;
    std::vector<NTV2Channel> links;         // the SDI outputs that carry the picture; the first has the audio too
    std::optional<NTV2Channel> keyLink;     // a further output, for the key
    std::optional<NTV2Channel> background;  // the SDI input that the picture is keyed over
    bool downConverts = false;
    std::vector<Route> routes;

    bool IsRgb() const;
    bool Is4K() const noexcept { return layout == Layout::Link12G || layout == Layout::Quadrants4K; }
    // The links and the key's.
    std::vector<NTV2Channel> AllLinks() const;
    // With HDMI as the line, the route of the HDMI output, of its first quadrant in 4K: this playout's own from its
    // start to its stop.
    std::optional<Route> HdmiProgramme() const;
};

// Nothing, and the reason in the log, when the channel has no way to play the format.
std::optional<OutputPlan> MakeOutputPlan(const BoardChannel& _board, const OutputFormat& _format, const Keying& _keying,
                                         NTV2OutputDestination _destination);

// Whether the board has an HDMI output that can show 4K.
bool HasHdmi4KOutput(NTV2DeviceID _model);

}  // namespace kx
