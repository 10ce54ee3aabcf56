/*
 * Maps router crosspoints to widgets by running the SDK's channel-to-crosspoint getters over all
 * channels and storing the results in reverse, once for inputs and once for outputs. Each PortOf
 * builds its map on its first call and afterwards only reads it. The maps do not depend on the
 * model, so a port found here may lie on a widget that the board lacks; Has decides that from the
 * SDK's device features. Indices count from 0, and NameOf adds 1.
 */
#include "boards/widgets.h"

#include <array>
#include <map>

#include "ntv2devicefeatures.h"
#include "ntv2signalrouter.h"
#include "ntv2sim/board_state.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

constexpr int kHdmiInputs = 4;

// The position in each of these tables is the widget's index, so their order matters.
constexpr std::array kDualLinkIns = {
    NTV2_WgtDualLinkV2In1, NTV2_WgtDualLinkV2In2, NTV2_WgtDualLinkV2In3, NTV2_WgtDualLinkV2In4,
    NTV2_WgtDualLinkV2In5, NTV2_WgtDualLinkV2In6, NTV2_WgtDualLinkV2In7, NTV2_WgtDualLinkV2In8,
};
constexpr std::array kDualLinkOuts = {
    NTV2_WgtDualLinkV2Out1, NTV2_WgtDualLinkV2Out2, NTV2_WgtDualLinkV2Out3, NTV2_WgtDualLinkV2Out4,
    NTV2_WgtDualLinkV2Out5, NTV2_WgtDualLinkV2Out6, NTV2_WgtDualLinkV2Out7, NTV2_WgtDualLinkV2Out8,
};
constexpr std::array kMultiplexers = {NTV2_Wgt425Mux1, NTV2_Wgt425Mux2, NTV2_Wgt425Mux3, NTV2_Wgt425Mux4};
constexpr std::array kDownConverters = {NTV2_Wgt4KDownConverter};

// In the order of Widget.
constexpr std::array kNames = {
    "frame store", "converter",  "mixer",      "multiplexer", "dual-link input", "dual-link output", "down-converter",
    "SDI input",   "SDI output", "HDMI input", "HDMI output", "analog input",    "analog output",    "audio system",
};

template <size_t Count>
bool HasOneOf(NTV2DeviceID _model, const std::array<NTV2WidgetID, Count>& _widgets, size_t _index) {
    // The range check comes first because it guards the table access: kDownConverters has one
    // entry, so index 1 ends here. Has has already refused negative indices.
    return _index < Count && NTV2DeviceCanDoWidget(_model, _widgets[_index]);
}

// Video and key, foreground and background, or links A and B of one widget all give the same port,
// with part 0: an input tells which widget it leads to, not its role there.
std::map<NTV2InputXptID, Port> ListInputs() {
    std::map<NTV2InputXptID, Port> ports;
    for (int i = 0; i < kMaxChannels; ++i) {
        const NTV2Channel channel = ChannelAt(i);
        ports[GetDLOutInputXptFromChannel(channel)] = {Widget::DualLinkOut, i};
        for (const bool second : {false, true}) {
            ports[GetFrameStoreInputXptFromChannel(channel, second)] = {Widget::FrameStore, i};
            ports[GetCSCInputXptFromChannel(channel, second)] = {Widget::Converter, i};
            // Two neighbouring channels share a mixer: i = 4 and i = 5 both give mixer 2.
            ports[GetMixerFGInputXpt(channel, second)] = {Widget::Mixer, i / 2};
            ports[GetMixerBGInputXpt(channel, second)] = {Widget::Mixer, i / 2};
            // This getter takes the multiplexer's own number as its channel, hence i / 2; each
            // entry is written twice with the same value.
            ports[GetTSIMuxInputXptFromChannel(ChannelAt(i / 2), second)] = {Widget::Multiplexer, i / 2};
            ports[GetDLInInputXptFromChannel(channel, second)] = {Widget::DualLinkIn, i};
            ports[GetSDIOutputInputXpt(channel, second)] = {Widget::SdiOut, i};
        }
    }
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // Relies on the four quadrant inputs having consecutive enum values; the index stays 0.
        ports[static_cast<NTV2InputXptID>(NTV2_XptHDMIOutQ1Input + quadrant)] = {Widget::HdmiOut};
        ports[static_cast<NTV2InputXptID>(NTV2_Xpt4KDCQ1Input + quadrant)] = {Widget::DownConverter};
    }
    ports[NTV2_XptAnalogOutInput] = {Widget::AnalogOut};
    return ports;
}

std::map<NTV2OutputXptID, Port> ListOutputs() {
    std::map<NTV2OutputXptID, Port> ports;
    for (int i = 0; i < kMaxChannels; ++i) {
        const NTV2Channel channel = ChannelAt(i);
        ports[GetDLInOutputXptFromChannel(channel)] = {Widget::DualLinkIn, i};
        // The key output is entered once, outside the loop over RGB below, and part 1 tells it
        // from the picture.
        ports[GetCSCOutputXptFromChannel(channel, true)] = {Widget::Converter, i, 1};
        for (const int part : {0, 1}) {
            ports[GetMixerOutputXptFromChannel(channel, part == 1)] = {Widget::Mixer, i / 2, part};
            ports[GetDLOutOutputXptFromChannel(channel, part == 1)] = {Widget::DualLinkOut, i, part};
            ports[GetSDIInputOutputXptFromChannel(channel, part == 1)] = {Widget::SdiIn, i, part};
        }
        // Both crosspoints of an output, RGB and YCbCr, give the same port, so a port does not
        // tell the colour space.
        for (const bool rgb : {false, true}) {
            ports[GetFrameStoreOutputXptFromChannel(channel, rgb)] = {Widget::FrameStore, i};
            ports[GetCSCOutputXptFromChannel(channel, false, rgb)] = {Widget::Converter, i};
            // The remainder picks the output: i = 5 is multiplexer 2, part 1.
            ports[GetTSIMuxOutputXptFromChannel(ChannelAt(i / 2), i % 2 == 1, rgb)] = {Widget::Multiplexer, i / 2,
                                                                                       i % 2};
        }
    }
    for (int i = 0; i < kHdmiInputs; ++i) {
        const NTV2InputSource source = NTV2ChannelToInputSource(ChannelAt(i), NTV2_IOKINDS_HDMI);
        for (UWord quadrant = 0; quadrant < 4; ++quadrant) {
            ports[GetInputSourceOutputXpt(source, false, false, quadrant)] = {Widget::HdmiIn, i, quadrant};
            ports[GetInputSourceOutputXpt(source, false, true, quadrant)] = {Widget::HdmiIn, i, quadrant};
        }
    }
    ports[NTV2_XptAnalogIn] = {Widget::AnalogIn};
    ports[NTV2_Xpt4KDownConverterOut] = {Widget::DownConverter};
    ports[NTV2_Xpt4KDownConverterOutRGB] = {Widget::DownConverter};
    // The SDK's getters return NTV2_XptBlack where they have no crosspoint. Left in, black would
    // seem to come from whichever widget wrote that entry last.
    ports.erase(NTV2_XptBlack);
    return ports;
}

template <typename Id>
std::optional<Port> Find(const std::map<Id, Port>& _ports, Id _crosspoint) {
    const auto found = _ports.find(_crosspoint);
    return found == _ports.end() ? std::nullopt : std::optional(found->second);
}

}  // namespace

std::optional<Port> PortOf(NTV2InputXptID _input) {
    static const auto ports = ListInputs();
    return Find(ports, _input);
}

std::optional<Port> PortOf(NTV2OutputXptID _output) {
    static const auto ports = ListOutputs();
    return Find(ports, _output);
}

bool Has(NTV2DeviceID _model, Widget _widget, int _index) {
    // Tested before the switch, since the count comparisons there set only an upper bound, which a
    // negative index would pass.
    if (_index < 0 || _index >= kMaxChannels) return false;
    switch (_widget) {
    case Widget::FrameStore: return _index < NTV2DeviceGetNumFrameStores(_model);
    case Widget::Converter: return _index < NTV2DeviceGetNumCSCs(_model);
    case Widget::Mixer: return _index < NTV2DeviceGetNumMixers(_model) && _index < kMaxMixers;
    case Widget::Multiplexer: return HasOneOf(_model, kMultiplexers, _index);
    case Widget::DualLinkIn: return HasOneOf(_model, kDualLinkIns, _index);
    case Widget::DualLinkOut: return HasOneOf(_model, kDualLinkOuts, _index);
    case Widget::DownConverter: return HasOneOf(_model, kDownConverters, _index);
    case Widget::SdiIn: return _index < NTV2DeviceGetNumVideoInputs(_model);
    case Widget::SdiOut: return _index < NTV2DeviceGetNumVideoOutputs(_model);
    case Widget::HdmiIn: return _index < NTV2DeviceGetNumHDMIVideoInputs(_model);
    case Widget::HdmiOut: return _index < NTV2DeviceGetNumHDMIVideoOutputs(_model);
    case Widget::AnalogIn: return _index < NTV2DeviceGetNumAnalogVideoInputs(_model);
    case Widget::AnalogOut: return _index < NTV2DeviceGetNumAnalogVideoOutputs(_model);
    // Audio systems can be asked for by index only; neither map holds a port for one.
    case Widget::AudioSystem: return _index < NTV2DeviceGetNumAudioSystems(_model);
    }
    // Reached only by a value outside the enum; without a default label, a compiler can warn of a
    // new widget that has no case.
    return false;
}

std::string NameOf(Widget _widget, int _index) {
    return std::string(kNames.at(static_cast<size_t>(_widget))) + " " + std::to_string(_index + 1);
}

}  // namespace ntv2sim
