/*
 * Turns a board format, a keying mode and a line destination into an OutputPlan, or logs why it
 * cannot. MakeOutputPlan derives the layout from the format, picks consecutive frame stores and
 * connectors, adds the key's channels and asks FindObstacle about the hardware they need. Then the
 * route builder for the layout runs, which takes converters and mixers for granted. Routes are
 * appended in order, and their order matters where two of them name the same input.
 */
#include "playout/output_plan.h"

#include <algorithm>

#include "log/log.h"
#include "playout/playout_settings.h"

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>
#include <ntv2utils.h>

namespace kx {
namespace {

using Layout = OutputPlan::Layout;
using Mode = Keying::Mode;

constexpr NTV2WidgetID kHdmi4KOutputs[] = {NTV2_WgtHDMIOut1v2, NTV2_WgtHDMIOut1v3, NTV2_WgtHDMIOut1v4};
// Indexed by channel, so the order has to follow NTV2Channel.
constexpr NTV2WidgetID kDualLinkOutputs[] = {
    NTV2_WgtDualLinkV2Out1, NTV2_WgtDualLinkV2Out2, NTV2_WgtDualLinkV2Out3, NTV2_WgtDualLinkV2Out4,
    NTV2_WgtDualLinkV2Out5, NTV2_WgtDualLinkV2Out6, NTV2_WgtDualLinkV2Out7, NTV2_WgtDualLinkV2Out8,
};

// By quadrant.
constexpr NTV2InputCrosspointID kHdmiInputs[] = {NTV2_XptHDMIOutInput, NTV2_XptHDMIOutQ2Input, NTV2_XptHDMIOutQ3Input,
                                                 NTV2_XptHDMIOutQ4Input};
constexpr NTV2InputCrosspointID kDownConverterInputs[] = {NTV2_Xpt4KDCQ1Input, NTV2_Xpt4KDCQ2Input, NTV2_Xpt4KDCQ3Input,
                                                          NTV2_Xpt4KDCQ4Input};

// From the down-converter to the monitor output.
constexpr Route kMonitorRoutes[] = {{NTV2_XptSDIOut5Input, NTV2_Xpt4KDownConverterOut}};
// The down-converter takes the stores' output unconverted, so an RGB picture still has to pass
// converter 5 on its way to the monitor output.
constexpr Route kRgbMonitorRoutes[] = {{NTV2_XptCSC5VidInput, NTV2_Xpt4KDownConverterOut},
                                       {NTV2_XptSDIOut5Input, NTV2_XptCSC5VidYUV}};

void Add(OutputPlan& _plan, std::span<const Route> _routes) {
    _plan.routes.insert(_plan.routes.end(), _routes.begin(), _routes.end());
}

NTV2OutputCrosspointID StoreOutput(const OutputPlan& _plan, NTV2Channel _store) {
    return GetFrameStoreOutputXptFromChannel(_store, _plan.IsRgb());
}

// A frame store's picture as YCbCr, which for an RGB one means through the converter of the same number.
NTV2OutputCrosspointID AsYCbCr(OutputPlan& _plan, NTV2Channel _store) {
    if (!_plan.IsRgb()) return StoreOutput(_plan, _store);
    // Each call appends a route, so a caller that needs the picture for several outputs calls once
    // and reuses the result.
    _plan.routes.push_back({GetCSCInputXptFromChannel(_store), StoreOutput(_plan, _store)});
    return GetCSCOutputXptFromChannel(_store);
}

// Fill needs no key signal, so it gets the same routes as Disabled.
bool UsesKey(const Keying& _keying) {
    return _keying.mode != Mode::Disabled && _keying.mode != Mode::Fill;
}

// A later route to the same input replaces the earlier one.
void RouteKey(OutputPlan& _plan) {
    const NTV2Channel store = _plan.stores.front();
    const NTV2OutputCrosspointID key = GetCSCOutputXptFromChannel(store, true);
    // For RGB this repeats the route that AsYCbCr added. For YCbCr it is what first feeds the
    // converter.
    _plan.routes.push_back({GetCSCInputXptFromChannel(store), StoreOutput(_plan, store)});
    // The link now takes the mixer's output in place of the plain picture. The converter gives the
    // mixer both fill and key, and the background comes straight from the SDI input.
    if (_plan.background) {
        Add(_plan, std::initializer_list<Route>{
                       {GetSDIOutputInputXpt(_plan.links.front()), GetMixerOutputXptFromChannel(store)},
                       {GetMixerFGInputXpt(store), GetCSCOutputXptFromChannel(store)},
                       {GetMixerFGInputXpt(store, true), key},
                       {GetMixerBGInputXpt(store), GetSDIInputOutputXptFromChannel(*_plan.background)}});
        return;
    }
    _plan.routes.push_back({GetCSCInputXptFromChannel(store, true), StoreOutput(_plan, store)});
    // With a key link, the picture stays on the first link and the key goes out beside it:
    // connector 0 and key channel 1 give the picture on 0 and the key on 1. Without one, the key
    // replaces the picture on the only link, while analog and HDMI keep the picture.
    _plan.routes.push_back({GetSDIOutputInputXpt(_plan.keyLink.value_or(_plan.links.front())), key});
}

// The analog and the HDMI output show the channel that was started last.
void RouteOutputSignal(NTV2DeviceID _model, OutputPlan& _plan) {
    const NTV2OutputCrosspointID picture = AsYCbCr(_plan, _plan.stores.front());
    _plan.routes.push_back({GetSDIOutputInputXpt(_plan.links.front()), picture});
    if (NTV2DeviceCanDoWidget(_model, NTV2_WgtAnalogOut1)) {
        _plan.routes.push_back({GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_ANALOG1), picture});
    }
    if (NTV2DeviceCanDoWidget(_model, NTV2_WgtHDMIOut1) || HasHdmi4KOutput(_model)) {
        _plan.routes.push_back({GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI1), picture});
    }
    if (UsesKey(_plan.keying)) RouteKey(_plan);
}

void RouteOutputSignal_4K(NTV2DeviceID _model, OutputPlan& _plan) {
    // Link12G has a single store and so no quadrants to feed the down-converter.
    _plan.downConverts = _plan.layout == Layout::Quadrants4K &&
                         NTV2DeviceCanDoWidget(_model, NTV2_Wgt4KDownConverter) &&
                         NTV2DeviceCanDoWidget(_model, NTV2_WgtSDIMonOut1);
    // Stores and links run in parallel, one pair for each quadrant. Link12G passes once, and so
    // reaches only the first HDMI input.
    for (size_t part = 0; part < _plan.stores.size(); ++part) {
        const NTV2OutputCrosspointID picture = AsYCbCr(_plan, _plan.stores[part]);
        _plan.routes.push_back({GetSDIOutputInputXpt(_plan.links[part]), picture});
        if (_plan.toHdmi && HasHdmi4KOutput(_model)) _plan.routes.push_back({kHdmiInputs[part], picture});
        if (_plan.downConverts)
            _plan.routes.push_back({kDownConverterInputs[part], StoreOutput(_plan, _plan.stores[part])});
    }
    if (_plan.downConverts) Add(_plan, _plan.IsRgb() ? std::span<const Route>(kRgbMonitorRoutes) : kMonitorRoutes);
}

// RGB stays RGB, on both data streams of each link.
void RouteOutputSignal_8K(OutputPlan& _plan) {
    for (const NTV2Channel store : _plan.stores) {
        if (!_plan.IsRgb()) {
            _plan.routes.push_back({GetSDIOutputInputXpt(store), StoreOutput(_plan, store)});
            continue;
        }
        Add(_plan, std::initializer_list<Route>{
                       {GetDLOutInputXptFromChannel(store), StoreOutput(_plan, store)},
                       {GetSDIOutputInputXpt(store), GetDLOutOutputXptFromChannel(store)},
                       {GetSDIOutputInputXpt(store, true), GetDLOutOutputXptFromChannel(store, true)}});
    }
}

// The order of the tests matters: square-division formats are 4K too, and the last test would put
// them on one link.
Layout LayoutOf(NTV2VideoFormat _format) {
    if (NTV2_IS_QUAD_QUAD_FORMAT(_format)) return Layout::Quadrants8K;
    if (NTV2_IS_SQUARE_DIVISION_FORMAT(_format)) return Layout::Quadrants4K;
    return NTV2_IS_4K_VIDEO_FORMAT(_format) ? Layout::Link12G : Layout::Single;
}

// These two give null when there is none.
const wchar_t* FindKeyingObstacle(const BoardChannel& _board, const OutputPlan& _plan) {
    if (!_board.HasConverter(_board.Channel())) return L"the channel has no converter to give a key";
    if (!_plan.background) return nullptr;
    // Two neighbouring channels share a mixer: channels 2 and 3, counted from 0, both use mixer 1.
    if (_board.Channel() / 2 >= NTV2DeviceGetNumMixers(_board.model)) return L"the channel has no mixer";
    // A bidirectional connector is either input or output at one time, so it cannot bring in the
    // background for the picture it sends. On boards with separate inputs the same number is fine.
    const bool isOwnOutput = _plan.background == _plan.links.front() && NTV2DeviceHasBiDirectionalSDI(_board.model);
    return isOwnOutput || *_plan.background >= NTV2DeviceGetNumVideoInputs(_board.model)
               ? L"the key channel has no input"
               : nullptr;
}

const wchar_t* FindObstacle(const BoardChannel& _board, const OutputPlan& _plan) {
    // Stores are consecutive and ascending, so the last stands for all of them: a lead of 0 with
    // four stores asks about channel 3.
    const NTV2Channel last = _plan.stores.back();
    if (_plan.IsRgb() && _plan.layout == Layout::Quadrants8K) {
        return NTV2DeviceCanDoWidget(_board.model, kDualLinkOutputs[last]) ? nullptr
                                                                           : L"8K in RGB needs dual-link outputs";
    }
    if (_plan.IsRgb() && !_board.HasConverter(last)) return L"the channel has no converter for RGB";
    // The other layouts get no key routes, so a keying mode set for them is no obstacle and has no
    // effect.
    return _plan.layout == Layout::Single && UsesKey(_plan.keying) ? FindKeyingObstacle(_board, _plan) : nullptr;
}

}  // namespace

bool OutputPlan::IsRgb() const {
    return IsRGBFormat(format.pixels);
}

std::vector<NTV2Channel> OutputPlan::AllLinks() const {
    std::vector<NTV2Channel> all = links;
    // This adds no duplicate, as MakeOutputPlan sets keyLink only where it differs from the single
    // link.
    if (keyLink) all.push_back(*keyLink);
    return all;
}

std::optional<Route> OutputPlan::HdmiProgramme() const {
    if (!toHdmi) return std::nullopt;
    const NTV2InputCrosspointID input =
        layout == Layout::Single ? GetOutputDestInputXpt(NTV2_OUTPUTDESTINATION_HDMI1) : kHdmiInputs[0];
    // Finding nothing is a real outcome: 4K on a board without a 4K HDMI output gets no such
    // route, and 8K never does. MakeOutputPlan refuses the plan then.
    const auto found = std::ranges::find(routes, input, &Route::input);
    return found != routes.end() ? std::optional(*found) : std::nullopt;
}

bool HasHdmi4KOutput(NTV2DeviceID _model) {
    return std::ranges::any_of(kHdmi4KOutputs,
                               [&](NTV2WidgetID _output) { return NTV2DeviceCanDoWidget(_model, _output); });
}

std::optional<OutputPlan> MakeOutputPlan(const BoardChannel& _board, const OutputFormat& _format, const Keying& _keying,
                                         NTV2OutputDestination _destination) {
    const auto refuse = [&](const wchar_t* _obstacle) {
        KX_LOG(kLogError, L"(%ws, Ch:%d, Format:%d) - %ws", _board.name.deviceName.c_str(), _board.Channel(),
               _format.video, _obstacle);
        return std::nullopt;
    };
    if (!NTV2_IS_VALID_OUTPUT_DEST(_destination)) return refuse(L"\"line-out\" names no output that the board has");
    OutputPlan plan{.format = _format,
                    .layout = LayoutOf(_format.video),
                    .keying = _keying,
                    .toHdmi = NTV2_OUTPUT_DEST_IS_HDMI(_destination)};
    const int count = plan.layout == Layout::Quadrants4K || plan.layout == Layout::Quadrants8K ? kQuadrants : 1;
    const NTV2Channel connector = ConnectorOf(_board);
    // Four stores must start at a multiple of four: channel 4 may lead 4 to 7, while channel 2 is
    // refused. The connectors are checked separately, as they need not have the channel's number:
    // connector 4 with four links needs eight outputs.
    if (_board.Channel() % count != 0 || !_board.HasChannels(count) ||
        connector + count > NTV2DeviceGetNumVideoOutputs(_board.model)) {
        return refuse(L"the channel does not lead as many as the format needs");
    }
    plan.stores = ChannelsFrom(_board.Channel(), count);
    plan.links = ChannelsFrom(connector, count);
    if (plan.layout == Layout::Single && _keying.mode == Mode::InternalInput) plan.background = _keying.channel;
    // When the key channel is the connector itself, keyLink stays empty, and RouteKey then sends
    // the key there instead of the picture.
    if (plan.layout == Layout::Single && _keying.mode == Mode::ExternalKey && _keying.channel != connector)
        plan.keyLink = _keying.channel;
    // This has to follow the choice of stores, links and background, which it reads, and precede
    // the routes, whose builders do not check for converters or mixers.
    if (const wchar_t* obstacle = FindObstacle(_board, plan)) return refuse(obstacle);

    if (plan.layout == Layout::Single) RouteOutputSignal(_board.model, plan);
    if (plan.Is4K()) RouteOutputSignal_4K(_board.model, plan);
    if (plan.layout == Layout::Quadrants8K) RouteOutputSignal_8K(plan);
    // Possible only now, as HdmiProgramme searches the finished routes.
    if (plan.toHdmi && !plan.HdmiProgramme()) return refuse(L"the HDMI output cannot show the format");
    return plan;
}

}  // namespace kx
