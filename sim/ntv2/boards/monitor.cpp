#include "boards/monitor.h"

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

// As the driver's SetVideoOutputStandard, for a board whose outputs all do 3G, and 12G where it routes 12G.
void FollowRoute(Studio& _studio, Board& _board, int _output) {
    const NTV2Channel channel = ChannelAt(_output);
    std::optional<Source> source = SourceOf(_studio, _board, GetSDIOutputInputXpt(channel));
    if (!source) return;
    // A source of no known format counts as the board's.
    if (source->format == NTV2_FORMAT_UNKNOWN) source->format = _board.Timing(0).baseFormat;
    SdiState& sdi = _board.state.sdi[_output];
    const NTV2VideoFormat format = source->format;
    const bool levelA = IsVideoFormatA(format);
    const bool levelAToB = levelA && NTV2DeviceCanDo3GLevelConversion(_board.model) && sdi.levelAToB;
    const bool rgbLevelA = NTV2DeviceCanDoRGBLevelAConversion(_board.model) && sdi.rgbLevelA;
    const bool secondStream = IsRouted(_board, GetSDIOutputInputXpt(channel, true));
    const bool interleave = _board.state.channels[_output].interleave;
    const bool routes12G = NTV2DeviceCanDo12gRouting(_board.model);
    NTV2Standard standard = GetNTV2StandardFromVideoFormat(format);
    // Whether a second stream makes the link one of level B.
    bool byStreams = false;
    if (levelA) {
        sdi.out3G = true;
        byStreams = !levelAToB && (interleave || routes12G) && secondStream;
        sdi.out3Gb = levelAToB || byStreams;
        if (levelAToB) standard = NTV2_STANDARD_1080;
    } else {
        byStreams = secondStream;
        sdi.out3G = secondStream;
        sdi.out3Gb = secondStream && !rgbLevelA;
    }
    if (routes12G) {
        sdi.out12G = source->quad && (levelA || byStreams);
        sdi.out6G = !sdi.out12G && (source->quad || (levelA && byStreams));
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
