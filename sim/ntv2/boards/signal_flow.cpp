/*
 * Works out the picture at an input by walking backwards: At looks up the route, From picks the
 * widget that drives it, and that widget's method calls At again for its own inputs until a frame
 * store or a connector is reached. No signal is an empty Signal, while a picture in the wrong
 * format, colour space or form becomes black through Expect. CapturedPicture starts the walk from
 * the inputs of a frame store or its group. The routes being followed are kept in m_path, so one
 * SignalFlow cannot serve two threads at once.
 */
#include "boards/signal_flow.h"

#include "boards/effects.h"
#include "boards/pixels.h"
#include "ntv2devicefeatures.h"
#include "ntv2signalrouter.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

using Form = Video::Form;

constexpr std::array kDownConverterInputs = {NTV2_Xpt4KDCQ1Input, NTV2_Xpt4KDCQ2Input, NTV2_Xpt4KDCQ3Input,
                                             NTV2_Xpt4KDCQ4Input};

// Whether a frame store takes part in the picture that the ring of _owner holds.
bool IsSetUpLike(const Board& _board, int _store, int _owner) {
    const FrameStoreState& store = _board.state.channels[_store];
    const FrameStoreState& owner = _board.state.channels[_owner];
    return store.enabled && store.capturing == owner.capturing && store.pixelFormat == owner.pixelFormat &&
           Agree(_board.Format(_store), _board.Format(_owner));
}

// Nothing comes from a store that is off or capturing. Otherwise the picture is that of the
// group's first channel, whose ring serves the whole group, cut down to this store's part.
Signal FromFrameStore(const Board& _board, int _channel) {
    const FrameStoreState& store = _board.state.channels[_channel];
    if (!store.enabled || store.capturing || (_channel == 0 && !NTV2DeviceCanDoFrameStore1Display(_board.model))) {
        return std::nullopt;
    }
    const Group group = _board.GroupOf(_channel);
    const Circulation& ring = _board.channels[group.first].outputRing;
    const bool rgb = IsRGBFormat(store.pixelFormat);
    // Until its ring starts, a frame store shows the memory of its present frame, which a ring's Init does not touch.
    const Picture shown =
        ring.IsStarted() ? ring.OnAir().picture : _board.Scan(group.first, _board.PresentFrame(group.first, false));
    Video video{.format = _board.Format(_channel), .picture = shown, .fresh = ring.IsFresh()};
    // The ring's picture belongs to the group's first store. If that one is set up otherwise, the
    // picture is emptied here and Expect turns it into black.
    if (!IsSetUpLike(_board, group.first, _channel)) video.picture = {};
    video.picture = Expect(video, video.format, rgb);

    if (group.division == Division::Squares) {
        video = PartOf(video, Division::Squares, _channel - group.first);
        video.isSquare = true;
    } else if (group.division == Division::Interleave) {
        video = PartOf(video, Division::Interleave, 2 * (_channel - group.first));
        video.form = Form::Multiplexed;
        video.isInterleaved = true;
    }
    return video;
}

}  // namespace

// Callers need not test for a missing signal: one that is absent or differs in anything is
// replaced by black of the asked format. The picture's shape is compared as well as the signal's
// format, as the two are set separately.
Picture Expect(const Signal& _signal, NTV2VideoFormat _format, bool _rgb, Form _form) {
    const bool fits = _signal && _signal->form == _form && Agree(_signal->format, _format) && _signal->picture &&
                      _signal->picture->GetShape() == ShapeOf(_format, _rgb);
    return fits ? _signal->picture : Picture::Black(_format, _rgb);
}

Signal AsPlain(Signal _signal, bool _rgb) {
    if (_signal) {
        // The form must change last: Expect still has to see it, or a dual link or multiplexed
        // picture would pass as plain.
        _signal->picture = Expect(_signal, _signal->format, _rgb);
        _signal->form = Form::Plain;
    }
    return _signal;
}

Video PartOf(Video _whole, Division _division, int _index) {
    _whole.format = GetQuarterSizedVideoFormat(_whole.format);
    _whole.picture = _whole.picture.Part(_division, _index);
    return _whole;
}

Signal SignalFlow::At(const Board& _board, NTV2InputXptID _input) {
    const auto route = _board.state.routes.find(_input);
    if (route == _board.state.routes.end()) return std::nullopt;
    const NTV2OutputXptID output = route->second;
    const std::optional<Port> port = PortOf(output);
    // A route may name a crosspoint that the model lacks, as the register takes any number.
    if (!port || !_board.Has(port->widget, port->index)) return std::nullopt;
    // The route's own address names the step. If a mixer's output is routed to its own background,
    // the walk comes to the same route twice and the second time gives nothing. The step is
    // forgotten on return, so two inputs may still lead back over one route.
    Signal signal = Once(&*route, [&] { return From(_board, output, *port); });
    // The crosspoint's number says how its bits are to be read, except for widgets that have a mode for it.
    const bool free = !signal || port->widget == Widget::DownConverter || signal->form == Form::DualLinkA ||
                      signal->form == Form::DualLinkB;
    // Expect is given the signal's own form, so that only colour space and size are judged here:
    // an RGB picture on a YCbCr crosspoint turns black.
    if (!free) signal->picture = Expect(signal, signal->format, NTV2_IS_RGB_OutputCrosspointID(output), signal->form);
    return signal;
}

Signal SignalFlow::From(const Board& _board, NTV2OutputXptID _output, const Port& _port) {
    switch (_port.widget) {
    case Widget::FrameStore: return FromFrameStore(_board, _port.index);
    case Widget::Converter: return FromConverter(_board, _port, NTV2_IS_RGB_OutputCrosspointID(_output));
    case Widget::Mixer: return FromMixer(_board, _port);
    case Widget::Multiplexer: return FromMultiplexer(_board, _port);
    case Widget::DualLinkIn: return FromDualLinkIn(_board, _port.index);
    case Widget::DualLinkOut: return FromDualLinkOut(_board, _port);
    case Widget::DownConverter: return FromDownConverter(_board);
    case Widget::SdiIn: return FromSdiIn(_board, _port);
    case Widget::HdmiIn: return FromHdmiIn(_board, _port);
    case Widget::AnalogIn: return Arriving(Analog(_board.index));
    default: return std::nullopt;
    }
}

Signal SignalFlow::FromConverter(const Board& _board, const Port& _port, bool _rgb) {
    Signal signal = At(_board, GetCSCInputXptFromChannel(ChannelAt(_port.index)));
    if (signal) signal = AsPlain(signal, signal->picture.IsRgb());
    if (signal) signal->picture = _port.part == 1 ? KeyOf(signal->picture) : Converted(signal->picture, _rgb);
    return signal;
}

Signal SignalFlow::FromMixer(const Board& _board, const Port& _port) {
    const NTV2Channel channel = ChannelAt(2 * _port.index);
    const Signal foreground = At(_board, GetMixerFGInputXpt(channel));
    const Signal background = At(_board, GetMixerBGInputXpt(channel));
    // The foreground sets the format; the background does so only if there is no foreground. An
    // input that is missing or of another format then counts as black.
    Signal mixed = AsPlain(foreground ? foreground : background, false);
    if (mixed) {
        const NTV2VideoFormat format = mixed->format;
        const Picture key = Expect(At(_board, GetMixerFGInputXpt(channel, true)), format, false);
        mixed->picture = _port.part == 1 ? key
                                         : Mixed(Expect(foreground, format, false), key,
                                                 Expect(background, format, false), _board.state.mixers[_port.index]);
    }
    return mixed;
}

// One widget works both ways: it turns plain into multiplexed and multiplexed into plain. Dual
// link forms go through as they are.
Signal SignalFlow::FromMultiplexer(const Board& _board, const Port& _port) {
    Signal signal = At(_board, GetTSIMuxInputXptFromChannel(ChannelAt(_port.index), _port.part == 1));
    if (signal && signal->form == Form::Multiplexed) {
        signal->form = Form::Plain;
    } else if (signal && signal->form == Form::Plain) {
        signal->form = Form::Multiplexed;
    }
    return signal;
}

Signal SignalFlow::FromDualLinkIn(const Board& _board, int _index) {
    Signal linkA = At(_board, GetDLInInputXptFromChannel(ChannelAt(_index)));
    const Signal linkB = At(_board, GetDLInInputXptFromChannel(ChannelAt(_index), true));
    if (linkA) {
        // Both links carry the whole picture, so B is only checked for being there in its form and
        // A's picture is taken. Swapped or single links give black RGB, and without A there is
        // nothing.
        const bool complete = linkA->form == Form::DualLinkA && linkB && linkB->form == Form::DualLinkB;
        linkA->picture = complete ? linkA->picture : Picture::Black(linkA->format, true);
        linkA->form = Form::Plain;
    }
    return linkA;
}

Signal SignalFlow::FromDualLinkOut(const Board& _board, const Port& _port) {
    Signal signal = AsPlain(At(_board, GetDLOutInputXptFromChannel(ChannelAt(_port.index))), true);
    if (signal) signal->form = _port.part == 0 ? Form::DualLinkA : Form::DualLinkB;
    return signal;
}

Signal SignalFlow::FromDownConverter(const Board& _board) {
    Signal signal = Joined(_board, kDownConverterInputs, Division::Squares, _board.state.downConverterRgb);
    if (signal) {
        // Four 1920x1080 squares were joined to 3840x2160, and format and picture now both go back
        // to 1920x1080. They must change together, or the next Expect would find that they
        // disagree and give black.
        signal->format = GetQuarterSizedVideoFormat(signal->format);
        signal->picture = Halved(signal->picture);
    }
    return signal;
}

// The first input decides the format, and the colour space unless _rgb does.
Signal SignalFlow::Joined(const Board& _board, const std::array<NTV2InputXptID, 4>& _inputs, Division _division,
                          std::optional<bool> _rgb) {
    const Signal first = At(_board, _inputs[0]);
    // A format that has no larger one comes back unchanged and cannot be a quarter of anything.
    if (!first || GetQuadSizedVideoFormat(first->format) == first->format) return std::nullopt;
    std::array<Picture, 4> parts;
    for (size_t i = 0; i < parts.size(); ++i) {
        // An input that is missing or unlike the first leaves its quarter black instead of
        // spoiling the whole.
        parts[i] = Expect(At(_board, _inputs[i]), first->format, _rgb.value_or(first->picture.IsRgb()));
    }
    return Video{.format = GetQuadSizedVideoFormat(first->format, false),
                 .picture = Picture::Join(_division, parts),
                 .fresh = first->fresh};
}

Picture SignalFlow::CapturedPicture(const Board& _board, int _channel) {
    const NTV2VideoFormat format = _board.Format(_channel);
    const bool rgb = IsRGBFormat(_board.state.channels[_channel].pixelFormat);
    const auto input = [&](int _store, bool _secondStream) -> Signal {
        // A store of the group that is off or set up otherwise counts as unfed, so its part is
        // black.
        if (!IsSetUpLike(_board, _store, _channel)) return std::nullopt;
        return At(_board, GetFrameStoreInputXptFromChannel(ChannelAt(_store), _secondStream));
    };

    const Group group = _board.GroupOf(_channel);
    // The group's picture goes to its first channel; the others get black, not a part.
    if (group.first != _channel) return Picture::Black(format, rgb);
    if (!group.division) return Expect(input(_channel, false), format, rgb);
    const NTV2VideoFormat quarter = GetQuarterSizedVideoFormat(format);
    std::array<Picture, 4> parts;
    for (int i = 0; i < 4; ++i) {
        // For i = 3, squares read the input of the fourth store, while interleaving reads the
        // second stream of the second store.
        parts[i] = group.division == Division::Squares
                       ? Expect(input(_channel + i, false), quarter, rgb)
                       : Expect(input(_channel + i / 2, i % 2 == 1), quarter, rgb, Form::Multiplexed);
    }
    return Picture::Join(*group.division, parts);
}

// Any one of the three will do, so a live SDI or HDMI input counts even if it is not routed to the
// store. Channel 0 looks at SDI 1 and HDMI 1.
bool SignalFlow::HasInputSignal(const Board& _board, int _channel) {
    return Arriving(Sdi(_channel + 1, _board.index)) || Arriving(Hdmi(_channel + 1, _board.index)) ||
           At(_board, GetFrameStoreInputXptFromChannel(ChannelAt(_channel)));
}

}  // namespace ntv2sim
