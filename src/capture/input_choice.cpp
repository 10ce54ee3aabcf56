/*
 * Offers the host the connector kinds that a board has, and later turns the chosen one into an
 * input source for a channel. One table serves both steps: publishing stores each row's first
 * source as a number with its option, and selecting reads that number back to find the row.
 * Selecting therefore gives no input until options have been published on the same node. The two
 * lookups at the end use no properties.
 */
#include "capture/input_choice.h"

#include "aja/object_settings.h"
#include "base/text.h"
#include "capture/capture_settings.h"
#include "log/log.h"

#include <ntv2devicefeatures.h>
#include <ntv2utils.h>

namespace kx {
namespace {

constexpr std::wstring_view kSourceAttribute = L"ntv2_input";

struct InputOption {
    const wchar_t* value;
    const wchar_t* text;
    NTV2IOKind kind;
    NTV2InputSource first;
};

// Order matters: the first row that the board supports becomes the default, and the very first is
// the fallback in SelectInput.
constexpr InputOption kInputOptions[] = {
    {L"sdi", L"SDI Video & Audio", NTV2_IOKINDS_SDI, NTV2_INPUTSOURCE_SDI1},
    {L"hdmi", L"HDMI Video & Audio", NTV2_IOKINDS_HDMI, NTV2_INPUTSOURCE_HDMI1},
    {L"analog", L"Analogue Video & Audio", NTV2_IOKINDS_ANALOG, NTV2_INPUTSOURCE_ANALOG1},
};

}  // namespace

void SetInputOptions(XMLParse::XMLNodeImpl& _props, NTV2DeviceID _model) {
    std::vector<Option> options;
    for (const InputOption& option : kInputOptions) {
        if (NTV2DeviceCanDoInputSource(_model, option.first))
            options.push_back({option.value, option.text, option.first});
    }
    PublishOptions(_props, kLineInProperty, options, kSourceAttribute);
    // The host's choice outlives a close and a change of format, as long as this board offers it.
    const auto chosen = _props.GetAttribute<std::wstring>(kLineInProperty);
    // With "hdmi" chosen and only SDI on offer, the value becomes "sdi"; with no options at all it
    // is left alone.
    if (!options.empty() && (chosen.empty() || !_props.GetAttributeOption(kLineInProperty, chosen))) {
        _props.SetAttribute(kLineInProperty, options.front().value);
    }
}

NTV2InputSource SelectInput(XMLParse::XMLNodeImpl& _props, NTV2DeviceID _model, NTV2Channel _channel) {
    const XMLParse::XMLNodePtr chosen = _props.GetAttributeOption(kLineInProperty);
    if (!chosen) return NTV2_INPUTSOURCE_INVALID;
    const int source = chosen->GetAttribute<int>(kSourceAttribute, NTV2_INPUTSOURCE_SDI1);
    const InputOption* option = kInputOptions;
    for (const InputOption& candidate : kInputOptions) {
        if (candidate.first == source) option = &candidate;
    }
    // This also covers the fallback row, which the board may lack.
    if (!NTV2DeviceCanDoInputSource(_model, option->first)) return NTV2_INPUTSOURCE_INVALID;

    // Channel 3 gets SDI 3 where there are several SDI inputs, but SDI 1 where there is one.
    // Analogue always takes its first connector.
    const bool several = option->kind == NTV2_IOKINDS_SDI
                             ? NTV2DeviceGetNumVideoInputs(_model) > 1
                             : option->kind == NTV2_IOKINDS_HDMI && NTV2DeviceGetNumHDMIVideoInputs(_model) > 1;
    const NTV2InputSource input = several ? NTV2ChannelToInputSource(_channel, option->kind) : option->first;
    KX_LOG(kLogTrace, L"ntvInput=%d, ntvInputKinds=%d, m_inputSource = %d, m_inputChannel=%d", option->first,
           option->kind, input, _channel);
    return input;
}

std::optional<NTV2IOKind> InputKindNamed(std::wstring_view _value) {
    for (const InputOption& option : kInputOptions) {
        if (EqualsNoCase(_value, option.value)) return option.kind;
    }
    return std::nullopt;
}

std::optional<NTV2IOKind> InputKindOf(NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_SDI(_source)) return NTV2_IOKINDS_SDI;
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) return NTV2_IOKINDS_HDMI;
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) ? std::optional(NTV2_IOKINDS_ANALOG) : std::nullopt;
}

}  // namespace kx
