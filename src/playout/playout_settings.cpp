/*
 * Turns the playout object's text properties into SDK values, and checks some of them against what
 * the board's model offers. The line-out options are built afresh from the model both for
 * publishing and for lookup, so a name is accepted only if the board has that kind of output.
 * Nothing is kept between calls; the property node holds the settings.
 */
#include "playout/playout_settings.h"

#include <algorithm>

#include "aja/ip_document.h"
#include "aja/object_settings.h"
#include "base/text.h"

#include <ntv2devicefeatures.h>
#include <ntv2utils.h>

namespace kx {
namespace {

constexpr std::wstring_view kRefInProperty = L"ref-in";

// Indexed by NTV2ReferenceSource.
constexpr std::wstring_view kReferenceNames[] = {L"external", L"sdi1", L"sdi2", L"freerun", L"analog", L"hdmi",
                                                 L"sdi3",     L"sdi4", L"sdi5", L"sdi6",    L"sdi7",   L"sdi8"};

std::vector<Option> LineOutOptions(const BoardChannel& _board) {
    std::vector<Option> options;
    if (NTV2DeviceGetNumVideoOutputs(_board.model) != 0) {
        options.push_back({L"sdi", L"SDI Video & Audio", NTV2ChannelToOutputDestination(ConnectorOf(_board))});
    }
    if (NTV2DeviceGetNumHDMIVideoOutputs(_board.model) != 0) {
        options.push_back({L"hdmi", L"HDMI Video & Audio", NTV2_OUTPUTDESTINATION_HDMI1});
    }
    return options;
}

}  // namespace

void SetPlayoutDefaults(XMLParse::XMLNodeImpl& _root) {
    _root.SetAttribute(kOutputVancProperty, true);
    _root.SetAttribute(kCcLineProperty, kDefaultCcLine);
    _root.SetAttribute(kCcOutputProperty, kDefaultCcOutput);
    _root.SetAttribute(kCcClearProperty, true);
    _root.SetAttribute(kMultiFormatProperty, true);
    _root.SetAttribute(kBufferMinProperty, 3);
    // The default name is taken from the table by its enum value, so RefIn2NTV2RefSource finds the
    // same source again.
    _root.SetAttribute(kRefInProperty, kReferenceNames[NTV2_REFERENCE_FREERUN]);
    _root.SetAttribute(kLevelBProperty, false);
    _root.SetAttribute(kBypassTimeoutProperty, kDefaultBypassTimeout);
    _root.SetAttribute(kBypass12Property, false);
    _root.SetAttribute(kBypass34Property, false);
    _root.SetAttribute(kTimingHorizProperty, 0);
    _root.SetAttribute(kTimingVertProperty, 0);
    _root.SetAttribute(kIpConfigProperty, L"");
}

NTV2Channel ConnectorOf(const BoardChannel& _board) {
    // Channels count from zero: with four outputs, index 3 keeps its own connector, while index 4
    // falls back to the first.
    return _board.Channel() < NTV2DeviceGetNumVideoOutputs(_board.model) ? _board.Channel() : NTV2_CHANNEL1;
}

void LineOutOptionsSet(XMLParse::XMLNodeImpl& _props, const BoardChannel& _board) {
    PublishOptions(_props, kLineOutProperty, LineOutOptions(_board), L"ntv2_output");
}

NTV2OutputDestination GetLineOutDestination(XMLParse::XMLNodeImpl& _props, const BoardChannel& _board) {
    const auto value = _props.GetAttribute<std::wstring>(kLineOutProperty);
    // An unset property yields the SDI destination without consulting the options, so this holds
    // even on a board that lists no SDI output.
    if (value.empty()) return NTV2ChannelToOutputDestination(ConnectorOf(_board));
    for (const Option& option : LineOutOptions(_board)) {
        if (EqualsNoCase(value, option.value)) return static_cast<NTV2OutputDestination>(option.boardValue);
    }
    return NTV2_OUTPUTDESTINATION_INVALID;
}

std::optional<NTV2ReferenceSource> RefIn2NTV2RefSource(XMLParse::XMLNodeImpl& _props) {
    const auto name = _props.GetAttribute<std::wstring>(kRefInProperty);
    for (size_t source = 0; source < std::size(kReferenceNames); ++source) {
        // The position in the table is the enum value, so the order of the names must match the
        // SDK's; "hdmi" at index 5 gives NTV2_REFERENCE_HDMI_INPUT1.
        if (EqualsNoCase(name, kReferenceNames[source])) return static_cast<NTV2ReferenceSource>(source);
    }
    return std::nullopt;
}

bool CanSelectReference(NTV2DeviceID _model, NTV2ReferenceSource _source) {
    // The enum values of the SDI inputs are not consecutive, so a connector's number comes from
    // its place in this list.
    constexpr NTV2ReferenceSource kSdi[] = {NTV2_REFERENCE_INPUT1, NTV2_REFERENCE_INPUT2, NTV2_REFERENCE_INPUT3,
                                            NTV2_REFERENCE_INPUT4, NTV2_REFERENCE_INPUT5, NTV2_REFERENCE_INPUT6,
                                            NTV2_REFERENCE_INPUT7, NTV2_REFERENCE_INPUT8};
    constexpr ULWord kChannelsWithoutSdi5To8 = 4;
    if (_source == NTV2_REFERENCE_ANALOG_INPUT1) return NTV2DeviceGetNumAnalogVideoInputs(_model) > 0;
    if (_source == NTV2_REFERENCE_HDMI_INPUT1) return NTV2DeviceGetNumHDMIVideoInputs(_model) > 0;
    const auto* sdi = std::ranges::find(kSdi, _source);
    // Sources that are neither analog, HDMI nor SDI, such as free run, need no input counted here
    // and pass.
    if (sdi == std::end(kSdi)) return true;
    const auto number = static_cast<ULWord>(sdi - std::begin(kSdi) + 1);
    // Input 5 sits at index 4 and gets number 5: a board with eight inputs and eight channels
    // accepts it, but one with only four channels refuses it, however many inputs it reports.
    return number <= NTV2DeviceGetNumVideoInputs(_model) &&
           (number <= kChannelsWithoutSdi5To8 || NTV2DeviceGetNumVideoChannels(_model) > kChannelsWithoutSdi5To8);
}

}  // namespace kx
