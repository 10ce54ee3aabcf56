#include "boards/monitor.h"

#include <array>

#include "boards/signal_flow.h"
#include "ntv2devicefeatures.h"
#include "ntv2signalrouter.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

// The driver follows a route back through at most this many widgets.
constexpr int kLongestTrace = 10;
constexpr std::array kHdmiQuadrantInputs = {NTV2_XptHDMIOutQ2Input, NTV2_XptHDMIOutQ3Input, NTV2_XptHDMIOutQ4Input};

// What the driver reads of the picture that feeds an output.
struct Source {
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    bool quad = false;  // a frame store of a group of four, or a 4K input
    bool rgb = false;
};

bool IsRouted(const Board& _board, NTV2InputXptID _input) {
    const auto route = _board.state.routes.find(_input);
    return route != _board.state.routes.end() && route->second != NTV2_XptBlack;
}

// The input of a widget that the driver takes for the widget's source: the first.
std::optional<NTV2InputXptID> FirstInputOf(const Port& _port) {
    const NTV2Channel channel = ChannelAt(_port.index);
    switch (_port.widget) {
    case Widget::Converter: return GetCSCInputXptFromChannel(channel);
    case Widget::Mixer: return GetMixerFGInputXpt(ChannelAt(2 * _port.index));
    case Widget::Multiplexer: return GetTSIMuxInputXptFromChannel(channel, _port.part == 1);
    case Widget::DualLinkOut: return GetDLOutInputXptFromChannel(channel);
    default: return std::nullopt;
    }
}

// As the driver's FindCrosspointSource and GetSourceVideoFormat. Nothing where no frame store or input is found.
std::optional<Source> SourceOf(Studio& _studio, const Board& _board, NTV2InputXptID _input) {
    const auto route = _board.state.routes.find(_input);
    if (route == _board.state.routes.end()) return std::nullopt;
    const bool rgb = NTV2_IS_RGB_OutputCrosspointID(route->second);
    NTV2OutputXptID output = route->second;
    for (int step = 0; step < kLongestTrace && output != NTV2_XptBlack; ++step) {
        const std::optional<Port> port = PortOf(output);
        if (!port || !_board.Has(port->widget, port->index)) return std::nullopt;
        switch (port->widget) {
        case Widget::FrameStore: {
            // Without multi-format mode the format is the first frame store's, and the quad modes its own.
            const FrameStoreState& store = _board.state.channels[port->index];
            const bool quad = store.squares || store.interleave || store.quadQuad;
            return Source{.format = _board.Timing(port->index).baseFormat, .quad = quad, .rgb = rgb};
        }
        case Widget::SdiIn:
        case Widget::DualLinkIn:
        case Widget::HdmiIn: {
            const bool hdmi = port->widget == Widget::HdmiIn;
            const Connector connector = hdmi ? Hdmi(port->index + 1, _board.index) : Sdi(port->index + 1, _board.index);
            const Signal signal = SignalFlow(_studio).Arriving(connector);
            const NTV2VideoFormat format = !signal                                    ? NTV2_FORMAT_UNKNOWN
                                           : signal->payloadId != NTV2_FORMAT_UNKNOWN ? signal->payloadId
                                                                                      : signal->format;
            const bool quad = RasterOf(format).doublings == 1 && (!hdmi || NTV2DeviceCanDo12gRouting(_board.model));
            return Source{.format = format, .quad = quad, .rgb = rgb};
        }
        case Widget::AnalogIn: return Source{.rgb = rgb};
        case Widget::DownConverter: return Source{.format = _board.Timing(0).baseFormat, .rgb = rgb};
        default: break;
        }
        const std::optional<NTV2InputXptID> first = FirstInputOf(*port);
        if (!first) return std::nullopt;
        const auto next = _board.state.routes.find(*first);
        output = next == _board.state.routes.end() ? NTV2_XptBlack : next->second;
    }
    return std::nullopt;
}

// The driver's abilities of one SDI output, as its NTV2DeviceCanDo3GOut, NTV2DeviceCanDo292Out and
// NTV2DeviceCanDo12GOut read the model's widgets. The monitor output counts as one of 3G.
bool Does3GOr292(NTV2DeviceID _model, int _output) {
    constexpr std::array k3G = {NTV2_Wgt3GSDIOut1, NTV2_Wgt3GSDIOut2, NTV2_Wgt3GSDIOut3, NTV2_Wgt3GSDIOut4,
                                NTV2_Wgt3GSDIOut5, NTV2_Wgt3GSDIOut6, NTV2_Wgt3GSDIOut7, NTV2_Wgt3GSDIOut8};
    constexpr std::array k292 = {NTV2_WgtSDIOut1, NTV2_WgtSDIOut2, NTV2_WgtSDIOut3, NTV2_WgtSDIOut4};
    const auto at = static_cast<size_t>(_output);
    return (at < k3G.size() && NTV2DeviceCanDoWidget(_model, k3G[at])) ||
           (at < k292.size() && NTV2DeviceCanDoWidget(_model, k292[at])) ||
           (_output == NTV2_CHANNEL5 && NTV2DeviceCanDoWidget(_model, NTV2_WgtSDIMonOut1));
}

bool Does12G(NTV2DeviceID _model, int _output) {
    constexpr std::array k12G = {NTV2_Wgt12GSDIOut1, NTV2_Wgt12GSDIOut2, NTV2_Wgt12GSDIOut3, NTV2_Wgt12GSDIOut4};
    const auto at = static_cast<size_t>(_output);
    return at < k12G.size() && NTV2DeviceCanDoWidget(_model, k12G[at]);
}

// As the driver's Get425FrameEnable: only a board with 425 multiplexers or 12G routing has the mode.
bool Interleaves(const Board& _board, int _channel) {
    const bool hasMode = NTV2DeviceCanDo425Mux(_board.model) || NTV2DeviceCanDo12gRouting(_board.model);
    return hasMode && _board.state.channels[_channel].interleave;
}

// As the driver's SetVideoOutputStandard. Each output takes its modes by what it can do itself: one of 3G or 1.5G
// makes level B of a level A picture only with two-sample interleave, or by conversion; one of 12G whenever its
// second stream is routed, and with 12G routing it also chooses its 6G and 12G modes. An output that can do none of
// these keeps its modes, and takes only the standard.
void FollowRoute(Studio& _studio, Board& _board, int _output) {
    const NTV2Channel channel = ChannelAt(_output);
    std::optional<Source> source = SourceOf(_studio, _board, GetSDIOutputInputXpt(channel));
    if (!source) return;
    // A source of no known format counts as the board's.
    if (source->format == NTV2_FORMAT_UNKNOWN) source->format = _board.Timing(0).baseFormat;
    SdiState& sdi = _board.state.sdi[_output];
    const NTV2VideoFormat format = source->format;
    const bool levelA = IsVideoFormatA(format);
    // The driver reads the conversions from their registers, which the SDK writes only where the model has them.
    const bool levelAToB = levelA && sdi.levelAToB;
    const bool rgbLevelA = sdi.rgbLevelA;
    const bool secondStream = IsRouted(_board, GetSDIOutputInputXpt(channel, true));
    const bool does3G = Does3GOr292(_board.model, _output);
    const bool does12G = Does12G(_board.model, _output);
    NTV2Standard standard = GetNTV2StandardFromVideoFormat(format);
    // Level B by conversion carries the picture as 1080 lines of two streams.
    if (levelAToB && (does3G || does12G)) standard = NTV2_STANDARD_1080;
    // Whether a second stream makes the link one of level B, as the driver's enable3Gb ends up.
    bool byStreams = false;
    if (does3G) {
        if (levelA) {
            sdi.out3G = true;
            byStreams = !levelAToB && Interleaves(_board, _output) && secondStream;
            sdi.out3Gb = levelAToB || byStreams;
        } else {
            byStreams = secondStream;
            sdi.out3G = secondStream;
            sdi.out3Gb = secondStream && !rgbLevelA;
        }
    }
    if (does12G) {
        if (levelA) {
            sdi.out3G = true;
            if (!levelAToB) byStreams = secondStream;
            sdi.out3Gb = levelAToB || secondStream;
        } else {
            byStreams = secondStream;
            sdi.out3G = secondStream;
            sdi.out3Gb = secondStream && !rgbLevelA;
        }
        if (NTV2DeviceCanDo12gRouting(_board.model)) {
            sdi.out12G = source->quad && (levelA || byStreams);
            sdi.out6G = !sdi.out12G && (source->quad || (levelA && byStreams));
        }
    }
    if (NTV2_IS_VALID_STANDARD(standard)) sdi.standard = standard;
}

// As the driver's SetHDMIOutputStandard, without its multi-raster and 4:2:0 modes.
void FollowHdmiRoute(Studio& _studio, Board& _board) {
    const std::optional<Source> source = SourceOf(_studio, _board, NTV2_XptHDMIOutQ1Input);
    const NTV2FrameRate rate = source ? GetNTV2FrameRateFromVideoFormat(source->format) : NTV2_FRAMERATE_UNKNOWN;
    if (rate == NTV2_FRAMERATE_UNKNOWN) return;
    HdmiOutputState& hdmi = _board.state.hdmi;
    const ULWord version = NTV2DeviceGetHDMIVersion(_board.model);
    if (version == 1) {
        hdmi.standard = GetNTV2StandardFromVideoFormat(source->format);
        hdmi.rate = rate;
        return;
    }
    const bool quadrants =
        std::ranges::all_of(kHdmiQuadrantInputs, [&](auto _input) { return IsRouted(_board, _input); });
    const bool is4K = quadrants || (NTV2DeviceCanDo12gRouting(_board.model) && _board.state.channels[0].interleave);
    const bool levelB = IsRouted(_board, kHdmiQuadrantInputs[0]) && !IsRouted(_board, kHdmiQuadrantInputs[1]) &&
                        !IsRouted(_board, kHdmiQuadrantInputs[2]);
    const bool highRate = rate == NTV2_FRAMERATE_5000 || rate == NTV2_FRAMERATE_5994 || rate == NTV2_FRAMERATE_6000;
    const NTV2Standard standard =
        NTV2_IS_PSF_VIDEO_FORMAT(source->format) ? NTV2_STANDARD_1080p : GetNTV2StandardFromVideoFormat(source->format);
    bool sampled420 = false;
    switch (standard) {
    case NTV2_STANDARD_1080: {
        const bool film = rate == NTV2_FRAMERATE_2398 || rate == NTV2_FRAMERATE_2400;
        hdmi.standard = film || levelB ? NTV2_STANDARD_1080p : NTV2_STANDARD_1080;
        break;
    }
    case NTV2_STANDARD_720:
    case NTV2_STANDARD_525:
    case NTV2_STANDARD_625: hdmi.standard = standard; break;
    case NTV2_STANDARD_1080p:
    case NTV2_STANDARD_2Kx1080p: {
        const bool wide = standard == NTV2_STANDARD_2Kx1080p;
        sampled420 = is4K && version < 4 && highRate;
        hdmi.standard = !is4K        ? standard
                        : sampled420 ? (wide ? NTV2_STANDARD_4096HFR : NTV2_STANDARD_3840HFR)
                                     : (wide ? NTV2_STANDARD_4096x2160p : NTV2_STANDARD_3840x2160p);
        break;
    }
    default: hdmi.standard = NTV2_STANDARD_INVALID; break;
    }
    hdmi.rate = !levelB                       ? rate
                : rate == NTV2_FRAMERATE_2500 ? NTV2_FRAMERATE_5000
                : rate == NTV2_FRAMERATE_2997 ? NTV2_FRAMERATE_5994
                : rate == NTV2_FRAMERATE_3000 ? NTV2_FRAMERATE_6000
                                              : rate;
    if (sampled420) {
        hdmi.colorSpace = NTV2_LHIHDMIColorSpaceYCbCr;
    } else if (version >= 4) {
        hdmi.colorSpace = source->rgb ? NTV2_LHIHDMIColorSpaceRGB : NTV2_LHIHDMIColorSpaceYCbCr;
    }
}

}  // namespace

void FollowRoutes(Studio& _studio, Board& _board) {
    if (_board.state.taskMode == NTV2_DISABLE_TASKS) return;
    for (int output = 0; output < kMaxChannels; ++output) {
        if (_board.Has(Widget::SdiOut, output)) FollowRoute(_studio, _board, output);
    }
    if (_board.Has(Widget::HdmiOut, 0)) FollowHdmiRoute(_studio, _board);
}

}  // namespace ntv2sim
