// Which widget a crosspoint belongs to, and which widgets a model has. Any thread may call these.
#pragma once

#include <optional>
#include <string>

#include "ntv2enums.h"

namespace ntv2sim {

enum class Widget {
    FrameStore,
    Converter,
    Mixer,
    Multiplexer,
    DualLinkIn,
    DualLinkOut,
    DownConverter,
    SdiIn,
    SdiOut,
    HdmiIn,
    HdmiOut,
    AnalogIn,
    AnalogOut,
    AudioSystem,
};

struct Port {
    Widget widget = Widget::FrameStore;
    int index = 0;
    // Which of the widget's outputs: 1 for a key, a second stream or link B; on HDMI the quadrant.
    int part = 0;
};

std::optional<Port> PortOf(NTV2InputXptID _input);
std::optional<Port> PortOf(NTV2OutputXptID _output);

bool Has(NTV2DeviceID _model, Widget _widget, int _index);
// Such as "mixer 2".
std::string NameOf(Widget _widget, int _index);

constexpr NTV2Channel ChannelAt(int _index) {
    return static_cast<NTV2Channel>(_index);
}

}  // namespace ntv2sim
