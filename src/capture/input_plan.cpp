#include "capture/input_plan.h"

#include <algorithm>

#include "aja/format_maps.h"
#include "log/log.h"
#include "media/aud_props.h"
#include "media/video_props.h"

#include <ntv2devicefeatures.h>
#include <ntv2formatdescriptor.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

using Layout = InputPlan::Layout;

constexpr NTV2WidgetID kDualLinkInputs[] = {
    NTV2_WgtDualLinkV2In1, NTV2_WgtDualLinkV2In2, NTV2_WgtDualLinkV2In3, NTV2_WgtDualLinkV2In4,
    NTV2_WgtDualLinkV2In5, NTV2_WgtDualLinkV2In6, NTV2_WgtDualLinkV2In7, NTV2_WgtDualLinkV2In8,
};

// The first of four SDI links of two-sample interleave. As AJA's own capture routes them, the links of channels 1 to 4
// come in on frame stores 1 and 2, and those of channels 5 to 8 on frame stores 5 and 6.
bool IsFirstOfLinks(NTV2Channel _channel) {
    return _channel % kQuadrants == 0;
}

// The four converters for the quarters of a 4K HDMI signal. Those beyond the board's last channel are nobody's, so
// taking them leaves the other channels free. Interleaved SDI links have the converters of their own channels.
std::vector<NTV2Channel> ConvertersOfPair(const BoardChannel& _board, NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_SDI(_source)) return ChannelsFrom(_board.Channel(), kQuadrants);
    const bool hasSpare = NTV2DeviceGetNumFrameStores(_board.model) <= kQuadrants && _board.HasConverter(NTV2_CHANNEL8);
    return ChannelsFrom(_board.Channel() == NTV2_CHANNEL1 && !hasSpare ? NTV2_CHANNEL1 : NTV2_CHANNEL5, kQuadrants);
}

bool HasConverters(const BoardChannel& _board, const InputPlan& _plan) {
    return _board.HasConverter(_plan.layout == Layout::Pair ? ConvertersOfPair(_board, _plan.signal.source).back()
                                                            : _board.Channel());
}

// Each multiplexer takes two of the four quarters into one frame store. A board has four, and the frame stores from 5
// on borrow those of 3 and 4.
NTV2Channel MultiplexerOf(NTV2Channel _store) {
    return _store < kQuadrants ? _store : ChannelAfter(_store, -2);
}

// Where a quarter of the picture enters the board.
NTV2OutputCrosspointID QuarterOf(const BoardChannel& _board, const InputSignal& _signal, UWord _quarter) {
    if (NTV2_INPUT_SOURCE_IS_HDMI(_signal.source)) {
        return GetInputSourceOutputXpt(_signal.source, false, _signal.rgb, _quarter);
    }
    return GetSDIInputOutputXptFromChannel(ChannelAfter(_board.Channel(), _quarter));
}

// Quadrants are RGB on their links already; all else can be converted.
bool HasRgbRoute(const BoardChannel& _board, const InputPlan& _plan) {
    if (!NTV2DeviceCanDoFrameBufferFormat(_board.model, NTV2_FBF_ARGB)) return false;
    if (_plan.layout != Layout::Quadrants) return _plan.signal.rgb || HasConverters(_board, _plan);
    return NTV2_IS_4K_VIDEO_FORMAT(_plan.format) &&
           NTV2DeviceCanDoWidget(_board.model, kDualLinkInputs[_plan.stores.back()]);
}

bool Converts(const InputPlan& _plan) {
    return _plan.layout != Layout::Quadrants && _plan.signal.rgb != IsRGBFormat(_plan.pixelFormat);
}

// Feeds `_from` into a converter and gives the converter's output.
NTV2OutputCrosspointID Through(NTV2Channel _converter, NTV2OutputCrosspointID _from, InputPlan& _plan) {
    _plan.routes.push_back({GetCSCInputXptFromChannel(_converter), _from});
    return GetCSCOutputXptFromChannel(_converter, false, IsRGBFormat(_plan.pixelFormat));
}

void RouteSingle(InputPlan& _plan) {
    const NTV2Channel store = _plan.stores.front();
    NTV2OutputCrosspointID from = GetInputSourceOutputXpt(_plan.signal.source, false, _plan.signal.rgb);
    if (Converts(_plan)) from = Through(store, from, _plan);
    _plan.routes.push_back({GetFrameStoreInputXptFromChannel(store), from});
}

void RouteQuadrants(InputPlan& _plan) {
    for (const NTV2Channel store : _plan.stores) {
        NTV2OutputCrosspointID from = GetSDIInputOutputXptFromChannel(store);
        if (IsRGBFormat(_plan.pixelFormat)) {
            _plan.routes.push_back({GetDLInInputXptFromChannel(store), from});
            _plan.routes.push_back(
                {GetDLInInputXptFromChannel(store, true), GetSDIInputOutputXptFromChannel(store, true)});
            from = GetDLInOutputXptFromChannel(store);
        }
        _plan.routes.push_back({GetFrameStoreInputXptFromChannel(store), from});
    }
}

void RoutePair(const BoardChannel& _board, InputPlan& _plan) {
    const std::vector<NTV2Channel> converters = ConvertersOfPair(_board, _plan.signal.source);
    std::vector<Route> toMultiplexers;
    std::vector<Route> toStores;
    for (UWord quarter = 0; quarter < kQuadrants; ++quarter) {
        const NTV2Channel store = _plan.stores[quarter / 2];
        const NTV2Channel multiplexer = MultiplexerOf(store);
        const bool second = quarter % 2 != 0;
        NTV2OutputCrosspointID from = QuarterOf(_board, _plan.signal, quarter);
        if (Converts(_plan)) from = Through(converters[quarter], from, _plan);
        toMultiplexers.push_back({GetTSIMuxInputXptFromChannel(multiplexer, second), from});
        toStores.push_back({GetFrameStoreInputXptFromChannel(store, second),
                            GetTSIMuxOutputXptFromChannel(multiplexer, second, IsRGBFormat(_plan.pixelFormat))});
    }
    _plan.routes.insert(_plan.routes.end(), toMultiplexers.begin(), toMultiplexers.end());
    _plan.routes.insert(_plan.routes.end(), toStores.begin(), toStores.end());
}

// A board format that the format table lacks is described by its raster.
VidProps DescribeFrames(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat) {
    VidProps video{.videoFormat = NTV2Format2VideoFormat(_format),
                   .fourCC = Pixel2FCC(_pixelFormat, NTV2_IS_SD_VIDEO_FORMAT(_format))};
    if (video.videoFormat == eMVF_Custom) {
        const NTV2FormatDescriptor raster(_format, _pixelFormat);
        video.width = static_cast<int>(raster.GetRasterWidth());
        video.height = static_cast<int>(raster.GetVisibleRasterHeight());
        video.eInterlace = eMI_Progressive;
        video.rate = GetFramesPerSecond(GetNTV2FrameRateFromVideoFormat(_format));
    }
    VidProps_Normalize(video);
    if (Img_IsRGB(video.fourCC)) video.height = -std::abs(video.height);
    return video;
}

// The first two frame stores serve the first channel, so the second channel captures from the next two.
NTV2Channel FirstOfHdmiPair(NTV2Channel _channel) {
    return _channel == NTV2_CHANNEL2 ? NTV2_CHANNEL3 : ChannelAfter(_channel, -(_channel % 2));
}

// A square link names its own quarter, with a payload identifier or without.
std::optional<NTV2VideoFormat> WholeOfQuadrants(const BoardChannel& _board, NTV2VideoFormat _format) {
    NTV2Format2Square(_format);
    const bool usable = NTV2_IS_SQUARE_DIVISION_FORMAT(_format) && NTV2DeviceCanDoVideoFormat(_board.model, _format);
    return usable ? std::optional(_format) : std::nullopt;
}

// A connector that the host did not ask to be turned to receive, and that transmits, has no link to give.
bool AnyTransmits(const BoardChannel& _board, const std::vector<NTV2Channel>& _connectors) {
    if (!NTV2DeviceHasBiDirectionalSDI(_board.model)) return false;
    return std::ranges::any_of(_connectors, [&](NTV2Channel _connector) {
        bool transmits = false;
        return _board.card.GetSDITransmitEnable(_connector, transmits) && transmits;
    });
}

// Only the quad-link 2160-line payload identifier of two-sample interleave names 4K on a 3G link; the SDK reads it
// under the name of squares, which send identifiers of their own 1080-line pictures.
bool IsInterleavedLink(const InputSignal& _signal) {
    return NTV2_INPUT_SOURCE_IS_SDI(_signal.source) && NTV2_IS_4K_VIDEO_FORMAT(_signal.format) &&
           NTV2_IS_SQUARE_DIVISION_FORMAT(_signal.format);
}

void ChooseLayout(const BoardChannel& _board, const InputRequest& _request, InputPlan& _plan) {
    _plan.stores = {_board.Channel()};
    const std::optional<NTV2VideoFormat> whole = WholeOfQuadrants(_board, _plan.format);
    if (IsInterleavedLink(_plan.signal)) {
        if (!NTV2DeviceCanDo12gRouting(_board.model)) {
            _plan.layout = Layout::Pair;
            _plan.stores = ChannelsFrom(_board.Channel(), 2);
        }
    } else if (_request.quadrants && NTV2_INPUT_SOURCE_IS_SDI(_plan.signal.source) && whole) {
        _plan.layout = Layout::Quadrants;
        _plan.format = *whole;
        _plan.stores = ChannelsFrom(_board.Channel(), kQuadrants);
    } else if (NTV2_INPUT_SOURCE_IS_HDMI(_plan.signal.source) && NTV2_IS_4K_VIDEO_FORMAT(_plan.format)) {
        if (NTV2DeviceCanDo12gRouting(_board.model)) {
            _plan.format = VideoFormat2NTV2(NTV2Format2VideoFormat(_plan.format), _board.model);
        } else {
            _plan.layout = Layout::Pair;
            _plan.stores = ChannelsFrom(FirstOfHdmiPair(_board.Channel()), 2);
        }
    }
}

// Null when there is none.
const wchar_t* FindObstacle(const BoardChannel& _board, const InputPlan& _plan) {
    if (!NTV2DeviceCanDoVideoFormat(_board.model, _plan.format) || !VidProps_IsSet(_plan.video)) {
        return L"the board cannot store this format";
    }
    // Such a format would draw the neighbours' frame stores in, which this channel does not hold.
    const bool spansStores = NTV2_IS_QUAD_QUAD_FORMAT(_plan.format) ||
                             (NTV2_IS_4K_VIDEO_FORMAT(_plan.format) && !NTV2DeviceCanDo12gRouting(_board.model));
    // With 12G routing 4K comes on one link into one frame store; four links that interleave it are not routed there.
    if (_plan.layout == Layout::Single && IsInterleavedLink(_plan.signal)) {
        return L"four links of two-sample interleave are not taken on a board with 12G routing";
    }
    if (_plan.layout == Layout::Single && spansStores) return L"this format does not fit one frame store";
    const bool hasPair =
        _plan.stores.back() < NTV2DeviceGetNumFrameStores(_board.model) && NTV2DeviceCanDo425Mux(_board.model);
    if (_plan.layout == Layout::Pair && NTV2_INPUT_SOURCE_IS_HDMI(_plan.signal.source) && !hasPair) {
        return L"4K on HDMI needs a pair of frame stores";
    }
    if (_plan.layout == Layout::Pair && NTV2_INPUT_SOURCE_IS_SDI(_plan.signal.source)) {
        const bool hasLinks = IsFirstOfLinks(_board.Channel()) &&
                              _board.Channel() + kQuadrants <= NTV2DeviceGetNumVideoInputs(_board.model);
        if (!hasPair || !hasLinks) return L"interleaved links need four inputs from this one and two frame stores";
        if (AnyTransmits(_board, ChannelsFrom(_board.Channel(), kQuadrants))) {
            return L"interleaved links need four connectors that receive";
        }
    }
    return Converts(_plan) && !HasConverters(_board, _plan) ? L"there is no converter for an RGB signal" : nullptr;
}

}  // namespace

InputRequest MakeInputRequest(const BoardChannel& _board, const AVProps& _wanted, NTV2InputSource _source) {
    InputRequest request{.format = VideoFormat2NTV2(_wanted.video.videoFormat, _board.model),
                         .rgb = _wanted.video.fourCC == kFourCC_ARGB32};
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) {
        KX_LOG(kLogTrace, L"ntvFormat=%d", _board.card.GetInputVideoFormat(_source, false));
    }
    // With 12G routing a 4K format is one image, so only 8K comes in quadrants.
    request.quadrants = NTV2_IS_SQUARE_DIVISION_FORMAT(request.format) && _board.Channel() % kQuadrants == 0 &&
                        NTV2_INPUT_SOURCE_IS_SDI(_source);
    KX_LOG(kLogTrace, L"videoFormat=%d, m_bSquareFormat=%d, NTV2DeviceCanDo12gRouting=%d", request.format,
           request.quadrants, NTV2DeviceCanDo12gRouting(_board.model));
    if (AudProps_IsValid(_wanted.audio)) {
        // It may have been checked against another board, before the host selected this one.
        request.audioChannels = std::min<int>(_wanted.audio.channels, NTV2DeviceGetMaxAudioChannels(_board.model));
        if (_wanted.audio.sampleRate == SamplesPerSecond(NTV2_AUDIO_96K) && NTV2DeviceCanDoAudio96K(_board.model)) {
            request.audioRate = NTV2_AUDIO_96K;
        }
    }
    return request;
}

InputSignal ReadInputSignal(const BoardChannel& _board, const InputRequest& _request, NTV2InputSource _source) {
    const bool progressive =
        _request.format != NTV2_FORMAT_UNKNOWN && NTV2_VIDEO_FORMAT_HAS_PROGRESSIVE_PICTURE(_request.format);
    InputSignal signal{_source, _board.card.GetInputVideoFormat(_source, progressive)};
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source) && signal.format != NTV2_FORMAT_UNKNOWN) {
        NTV2LHIHDMIColorSpace colours = NTV2_LHIHDMIColorSpaceYCbCr;
        _board.card.GetHDMIInputColor(colours, NTV2InputSourceToChannel(_source));
        signal.rgb = colours == NTV2_LHIHDMIColorSpaceRGB;
    }
    return signal;
}

std::optional<InputPlan> MakeInputPlan(const BoardChannel& _board, const InputRequest& _request,
                                       const InputSignal& _signal) {
    InputPlan plan{.signal = _signal, .format = _signal.format};
    ChooseLayout(_board, _request, plan);
    if (_request.rgb && HasRgbRoute(_board, plan)) plan.pixelFormat = NTV2_FBF_ARGB;
    plan.video = DescribeFrames(plan.format, plan.pixelFormat);
    if (const wchar_t* obstacle = FindObstacle(_board, plan)) {
        KX_LOG(kLogError, L"(%ws, Ch:%d, Input:%d, Format:%d) - %ws", _board.name.deviceName.c_str(), _board.Channel(),
               _signal.source, _signal.format, obstacle);
        return std::nullopt;
    }

    switch (plan.layout) {
    case Layout::Single: RouteSingle(plan); break;
    case Layout::Quadrants: RouteQuadrants(plan); break;
    case Layout::Pair: RoutePair(_board, plan); break;
    }
    if (plan.layout == Layout::Pair && Converts(plan)) {
        for (const NTV2Channel converter : ConvertersOfPair(_board, plan.signal.source)) {
            const bool isAChannels = converter < NTV2DeviceGetNumFrameStores(_board.model);
            if (isAChannels && std::ranges::count(plan.stores, converter) == 0) plan.lenders.push_back(converter);
        }
    }
    // The links come in on connectors of channels beyond the pair's frame stores: no other start may turn them.
    if (plan.layout == Layout::Pair && NTV2_INPUT_SOURCE_IS_SDI(plan.signal.source)) {
        for (const NTV2Channel link : ChannelsFrom(_board.Channel(), kQuadrants)) {
            if (std::ranges::count(plan.stores, link) == 0 && std::ranges::count(plan.lenders, link) == 0) {
                plan.lenders.push_back(link);
            }
        }
    }
    return plan;
}

}  // namespace kx
