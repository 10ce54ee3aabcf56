// The part of the signal flow that takes pictures through a board's connectors.
#include "boards/network.h"
#include "boards/signal_flow.h"
#include "ntv2devicefeatures.h"
#include "ntv2signalrouter.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

using Form = Video::Form;

constexpr int kHdmiInputsWith4K = 2;
// Without 12G routing a 12G link stands for four 3G links. It enters on SDI 1 and leaves on SDI 3.
constexpr int kBundledInput = 0;
constexpr int kBundledOutput = 2;
constexpr std::array kBundledOutputInputs = {NTV2_XptSDIOut1Input, NTV2_XptSDIOut2Input, NTV2_XptSDIOut3Input,
                                             NTV2_XptSDIOut4Input};
constexpr std::array kHdmiOutputInputs = {NTV2_XptHDMIOutQ1Input, NTV2_XptHDMIOutQ2Input, NTV2_XptHDMIOutQ3Input,
                                          NTV2_XptHDMIOutQ4Input};

bool Is4K(const Signal& _signal) {
    return _signal && RasterOf(_signal->format).doublings == 1;
}

bool Bundles(const Board& _board) {
    return NTV2DeviceCanDo12GSDI(_board.model) && !NTV2DeviceCanDo12gRouting(_board.model);
}

bool CanLock(const Board& _board, Connector _input, NTV2VideoFormat _format) {
    if (!FitsStream(_board, _input, _format)) return false;
    const Raster& raster = RasterOf(_format);
    if (raster.doublings == 0) return NTV2DeviceCanDoVideoFormat(_board.model, _format);
    if (raster.doublings > 1) return false;
    if (_input.kind == Connector::Kind::Hdmi) {
        return NTV2DeviceCanDo4KVideo(_board.model) && _input.index < kHdmiInputsWith4K;
    }
    return _input.kind == Connector::Kind::Sdi &&
           (NTV2DeviceCanDo12gRouting(_board.model) || (Bundles(_board) && _input.index == kBundledInput));
}

// 4K on one link needs the 6G or the 12G mode, and the 12G mode where its quarters are of level A.
bool FitsLinkSpeed(const SdiState& _sdi, NTV2VideoFormat _format) {
    return _sdi.out12G || (_sdi.out6G && !IsVideoFormatA(GetQuarterSizedVideoFormat(_format)));
}

// A board names what it sends in the payload identifier. A square of a frame store group is a picture of its own, as
// the driver names it without the frame store's interleave; a link of its two-sample interleave has the quad-link
// standard, which the SDK reads back as the whole picture.
Signal Named(Signal _signal) {
    if (_signal) {
        _signal->payloadId = _signal->isSquare        ? SquarePayloadId(_signal->format)
                             : _signal->isInterleaved ? QuadLinkPayloadId(_signal->format)
                                                      : Spelled(_signal->format, false);
    }
    return _signal;
}

}  // namespace

Signal SignalFlow::Arriving(Connector _input) {
    Signal signal = VideoOf(m_studio.Feeding(_input));
    return signal && CanLock(m_studio.boards[_input.board], _input, signal->format) ? signal : std::nullopt;
}

Signal SignalFlow::VideoOf(const Origin& _origin) {
    if (const auto* generator = std::get_if<RunningGenerator*>(&_origin)) {
        const Frame& frame = (*generator)->At(m_studio.now);
        if (RasterOf(frame.format).width == 0) return std::nullopt;
        return AsPlain(Video{.format = frame.format, .picture = frame.picture, .payloadId = (*generator)->PayloadId()},
                       frame.picture && frame.picture.IsRgb());
    }
    const auto* output = std::get_if<Connector>(&_origin);
    if (output == nullptr) return std::nullopt;
    const Board& board = m_studio.boards[output->board];
    Signal signal = output->kind == Connector::Kind::Sdi    ? ToSdiOut(board, output->index)
                    : output->kind == Connector::Kind::Hdmi ? ToHdmiOut(board)
                                                            : AsPlain(At(board, NTV2_XptAnalogOutInput), false);
    if (signal) {
        signal->isSquare = false;  // a cable does not tell
        signal->isInterleaved = false;
    }
    return signal;
}

Signal SignalFlow::FromSdiIn(const Board& _board, const Port& _port) {
    if (Bundles(_board) && _port.index < 4) {
        if (const Signal bundle = Arriving(Sdi(kBundledInput + 1, _board.index)); bundle && Is4K(bundle)) {
            return PartOf(*bundle, Division::Interleave, _port.index);
        }
    }
    Signal signal = Arriving(Sdi(_port.index + 1, _board.index));
    if (!signal) return std::nullopt;
    if (signal->picture.IsRgb()) {
        signal->form = _port.part == 0 ? Form::DualLinkA : Form::DualLinkB;
    } else if (_port.part == 1 || (IsVideoFormatB(signal->format) && !_board.state.sdi[_port.index].levelBToA)) {
        // One stream of level B has only every other line, and the second of level A has nothing.
        signal->picture = Picture::Black(signal->format);
    }
    return signal;
}

Signal SignalFlow::FromHdmiIn(const Board& _board, const Port& _port) {
    Signal signal = Arriving(Hdmi(_port.index + 1, _board.index));
    if (signal && Is4K(signal) && !NTV2DeviceCanDo12gRouting(_board.model)) {
        return PartOf(*signal, Division::Interleave, _port.part);
    }
    return _port.part == 0 ? signal : std::nullopt;
}

Signal SignalFlow::ToSdiOut(const Board& _board, int _index) {
    const SdiState& sdi = _board.state.sdi[_index];
    if (Bundles(_board) && _index == kBundledOutput && (sdi.out6G || sdi.out12G)) {
        return Named(Joined(_board, kBundledOutputInputs, Division::Interleave, false));
    }
    Signal signal = At(_board, GetSDIOutputInputXpt(ChannelAt(_index)));
    if (signal && signal->form == Form::DualLinkA) {
        const Signal second = At(_board, GetSDIOutputInputXpt(ChannelAt(_index), true));
        if (second && second->form == Form::DualLinkB) {
            signal->form = Form::Plain;
            return Named(signal);
        }
    }
    signal = Named(AsPlain(signal, false));
    if (signal && sdi.levelAToB) {
        // The driver builds the identifier from the frame store's level A format, with the flag of level B output:
        // the SDK reads it back as that format, and only the link tells level B.
        signal->format = AtLevel(signal->format, Level::B);
    }
    if (NTV2DeviceCanDo12gRouting(_board.model) && Is4K(signal) && !FitsLinkSpeed(sdi, signal->format)) {
        return std::nullopt;
    }
    return signal;
}

Signal SignalFlow::ToHdmiOut(const Board& _board) {
    const Signal first = At(_board, kHdmiOutputInputs[0]);
    if (!first) return std::nullopt;
    if (first->isSquare && _board.state.routes.contains(kHdmiOutputInputs[1])) {
        return Joined(_board, kHdmiOutputInputs, Division::Squares);
    }
    return AsPlain(first, first->picture.IsRgb());
}

}  // namespace ntv2sim
