// "line-in": which kind of connector a channel captures from. Any thread may call these.
#pragma once

#include <optional>

#include "props/node.h"

#include <ntv2enums.h>

namespace kx {

// Publishes the kinds that the board has as the options of "line-in", and chooses the first unless one of them is
// chosen already.
void SetInputOptions(XMLParse::XMLNodeImpl& _props, NTV2DeviceID _model);

// The channel's connector of the kind that "line-in" names: its own, or the only one that the board has.
// NTV2_INPUTSOURCE_INVALID when the value is no option.
NTV2InputSource SelectInput(XMLParse::XMLNodeImpl& _props, NTV2DeviceID _model, NTV2Channel _channel);

// A value of "line-in", in any case.
std::optional<NTV2IOKind> InputKindNamed(std::wstring_view _value);

std::optional<NTV2IOKind> InputKindOf(NTV2InputSource _source);

}  // namespace kx
