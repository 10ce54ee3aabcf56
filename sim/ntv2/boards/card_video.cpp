// CNTV2Card: frame stores, crosspoints and the widgets between them.
#include "boards/call.h"

using namespace ntv2sim;

namespace {

constexpr ULWord kRouteBits = 0xFF;  // an input's byte of a routing register

// The setters that index state.channels run this check first. Their && chains stop when it fails,
// so an absent channel is never used as an index and nothing is written.
bool NeedsStore(Call& _call, NTV2Channel _channel) {
    return _call.Needs(Widget::FrameStore, _channel);
}

// The getters' counterpart, which works on the const Call that they hold. When it answers false
// the Assign behind it is skipped, so the caller's output argument keeps its old value.
bool HasStore(const Call& _call, NTV2Channel _channel) {
    return _call.Has(Widget::FrameStore, _channel);
}

// Takes input and output crosspoints alike: PortOf turns either into the widget and index that own
// it, and that widget is then checked just as a frame store or mixer is.
template <typename Crosspoint>
bool NeedsCrosspoint(Call& _call, Crosspoint _crosspoint) {
    const std::optional<Port> port = PortOf(_crosspoint);
    // The test of port itself stands before the dereference, so port->widget is not read from an
    // empty optional, whatever Requires answers.
    return _call.Requires(port.has_value(), "there is no such crosspoint") && port &&
           _call.Needs(port->widget, port->index);
}

// Shared by SetVANCMode and SetEnableVANCData. Both checks come before the write, so a refused
// mode leaves the old one in place.
bool SetVanc(Call& _call, NTV2Channel _channel, NTV2VANCMode _mode) {
    if (!NeedsStore(_call, _channel) || !_call.Requires(_mode < NTV2_VANCMODE_INVALID, "there is no such VANC mode")) {
        return false;
    }
    BoardState& state = _call.State();
    // Without multi-format mode the first channel's entry holds the mode: a call for NTV2_CHANNEL3
    // then writes the entry of NTV2_CHANNEL1. The requested channel must have a frame store even
    // so.
    return Assign(state.channels[state.multiFormat ? _channel : NTV2_CHANNEL1].vancMode, _mode);
}

}  // namespace

bool CNTV2Card::IsChannelEnabled(NTV2Channel _channel, bool& _enabled) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_enabled, call.State().channels[_channel].enabled);
}

bool CNTV2Card::EnableChannel(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && Assign(call.State().channels[_channel].enabled, true);
}

bool CNTV2Card::GetMode(NTV2Channel _channel, NTV2Mode& _mode) {
    const Call call(*this, __func__);
    // The state keeps only a capturing flag, so any mode other than capture that SetMode accepted
    // reads back as NTV2_MODE_DISPLAY.
    return HasStore(call, _channel) &&
           Assign(_mode, call.State().channels[_channel].capturing ? NTV2_MODE_CAPTURE : NTV2_MODE_DISPLAY);
}

bool CNTV2Card::SetMode(NTV2Channel _channel, NTV2Mode _mode, bool /*_isRetail*/) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && call.Requires(_mode < NTV2_MODE_INVALID, "there is no such mode") &&
           Assign(call.State().channels[_channel].capturing, _mode == NTV2_MODE_CAPTURE);
}

bool CNTV2Card::EnableChannels(const NTV2ChannelSet& _channels, bool _disableOthers) {
    Call call(*this, __func__);
    // The channels are checked before the loop below writes anything, so one absent channel leaves
    // the enabled flags as they were. The call is tested on its own because an empty set has no
    // channel whose check could fail.
    if (!call || !ForEach(_channels, [&](NTV2Channel _channel) { return NeedsStore(call, _channel); })) return false;
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        bool& enabled = call.State().channels[channel].enabled;
        // With channels 1 and 2 enabled and a set of 2 and 3, the result is 1, 2 and 3, or only 2
        // and 3 when _disableOthers is true. An empty set with _disableOthers turns all of them
        // off.
        enabled = _channels.contains(ChannelAt(channel)) || (enabled && !_disableOthers);
    }
    return true;
}

bool CNTV2Card::DisableChannel(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && Assign(call.State().channels[_channel].enabled, false);
}

bool CNTV2Card::GetVideoFormat(NTV2VideoFormat& _format, NTV2Channel _channel) {
    const Call call(*this, __func__);
    // The format is asked of the board, as SetVideoFormat sets it there, and not read from the
    // channel's entry. GetStandard derives its answer from the same value, so the two agree.
    return HasStore(call, _channel) && Assign(_format, call.GetBoard().Format(_channel));
}

bool CNTV2Card::SetVideoFormat(NTV2VideoFormat _format, bool _isRetail, bool /*_keepVancSettings*/,
                               NTV2Channel _channel) {
    Call call(*this, __func__);
    if (!NeedsStore(call, _channel)) return false;
    // A format is refused if it has no raster or if this model cannot do it. Both tests run before
    // SetFormat, so a refusal changes neither format nor output timing.
    if (RasterOf(_format).width == 0 || !NTV2DeviceCanDoVideoFormat(call.Model(), _format)) {
        return call.Misuse("there is no video format " + std::to_string(_format));
    }
    Board& board = call.GetBoard();
    board.SetFormat(_channel, _format);
    // The retail way, which standard task mode always takes, puts the first output's offsets back; any other puts
    // the nominal timing. Both write through WriteOutputTimingControl, to every output without multi-format mode.
    const bool retail = _isRetail || board.state.taskMode == NTV2_STANDARD_TASKS;
    const SdiState& first = board.state.sdi[NTV2_CHANNEL1];
    if (retail) {
        WriteOutputTiming(board, NTV2_CHANNEL1, first.horizontalOffset, first.verticalOffset);
    } else {
        // In multi-format mode a call for NTV2_CHANNEL3 zeroes that output's offsets; otherwise
        // the write is addressed to NTV2_CHANNEL1, whichever channel was named.
        WriteOutputTiming(board, board.state.multiFormat ? _channel : NTV2_CHANNEL1, 0, 0);
    }
    return true;
}

// Each channel goes through the single-channel overload with a Call of its own. Nothing is rolled
// back: channels set before a failing one keep the new format, unlike in EnableChannels.
bool CNTV2Card::SetVideoFormat(const NTV2ChannelSet& _channels, NTV2VideoFormat _format, bool _isRetail) {
    return ForEach(_channels,
                   [&](NTV2Channel _channel) { return SetVideoFormat(_format, _isRetail, false, _channel); });
}

bool CNTV2Card::GetStandard(NTV2Standard& _standard, NTV2Channel _channel) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) &&
           Assign(_standard, GetNTV2StandardFromVideoFormat(call.GetBoard().Format(_channel)));
}

bool CNTV2Card::GetFrameBufferFormat(NTV2Channel _channel, NTV2FrameBufferFormat& _format) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_format, call.State().channels[_channel].pixelFormat);
}

bool CNTV2Card::SetFrameBufferFormat(NTV2Channel _channel, NTV2FrameBufferFormat _format, bool /*_isRetail*/,
                                     NTV2HDRXferChars /*_transfer*/, NTV2HDRColorimetry /*_colorimetry*/,
                                     NTV2HDRLuminance /*_luminance*/) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) &&
           call.Requires(NTV2DeviceCanDoFrameBufferFormat(call.Model(), _format), "there is no such pixel format") &&
           Assign(call.State().channels[_channel].pixelFormat, _format);
}

bool CNTV2Card::SetFrameBufferFormat(const NTV2ChannelSet& _channels, NTV2FrameBufferFormat _format, bool _isRetail,
                                     NTV2HDRXferChars _transfer, NTV2HDRColorimetry _colorimetry,
                                     NTV2HDRLuminance _luminance) {
    return ForEach(_channels, [&](NTV2Channel _channel) {
        return SetFrameBufferFormat(_channel, _format, _isRetail, _transfer, _colorimetry, _luminance);
    });
}

bool CNTV2Card::GetVANCMode(NTV2VANCMode& _mode, NTV2Channel _channel) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_mode, call.GetBoard().VancMode(_channel));
}

bool CNTV2Card::SetVANCMode(NTV2VANCMode _mode, NTV2Channel _channel) {
    Call call(*this, __func__);
    return SetVanc(call, _channel, _mode);
}

bool CNTV2Card::SetEnableVANCData(bool _enable, bool _taller, NTV2Channel _channel) {
    Call call(*this, __func__);
    // _taller only chooses between the two enabled modes. With _enable false it has no effect and
    // the mode becomes NTV2_VANCMODE_OFF.
    const NTV2VANCMode on = _taller ? NTV2_VANCMODE_TALLER : NTV2_VANCMODE_TALL;
    return SetVanc(call, _channel, _enable ? on : NTV2_VANCMODE_OFF);
}

bool CNTV2Card::SetVANCShiftMode(NTV2Channel _channel, NTV2VANCDataShiftMode _mode) {
    Call call(*this, __func__);
    // The shift is kept in the named channel's own entry even without multi-format mode, where
    // SetVanc would write to the first channel.
    return NeedsStore(call, _channel) && Assign(call.State().channels[_channel].vancShift, _mode);
}

bool CNTV2Card::GetVANCShiftMode(NTV2Channel _channel, NTV2VANCDataShiftMode& _mode) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_mode, call.State().channels[_channel].vancShift);
}

bool CNTV2Card::Get4kSquaresEnable(bool& _enabled, NTV2Channel _channel) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_enabled, call.State().channels[_channel].squares);
}

bool CNTV2Card::GetTsiFrameEnable(bool& _enabled, NTV2Channel _channel) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_enabled, call.State().channels[_channel].interleave);
}

bool CNTV2Card::GetQuadQuadFrameEnable(bool& _enabled, NTV2Channel _channel) {
    const Call call(*this, __func__);
    return HasStore(call, _channel) && Assign(_enabled, call.State().channels[_channel].quadQuad);
}

bool CNTV2Card::GetQuadQuadSquaresEnable(bool& _enabled, NTV2Channel _channel) {
    const Call call(*this, __func__);
    // This flag is one for the whole board. The channel only has to exist, so a value set through
    // one channel is read back through any other that has a frame store.
    return HasStore(call, _channel) && Assign(_enabled, call.State().quadQuadSquares);
}

bool CNTV2Card::Set4kSquaresEnable(bool _enable, NTV2Channel _channel) {
    Call call(*this, __func__);
    // The change goes through the board and not straight into the channel's flag, and the board's
    // answer is what the caller gets. The interleave and quad-quad setters work the same way.
    return NeedsStore(call, _channel) && call.GetBoard().SetSquares(_channel, _enable);
}

bool CNTV2Card::SetTsiFrameEnable(bool _enable, NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && call.GetBoard().SetInterleave(_channel, _enable);
}

bool CNTV2Card::SetQuadQuadFrameEnable(bool _enable, NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && call.GetBoard().SetQuadQuad(_channel, _enable);
}

bool CNTV2Card::SetQuadQuadSquaresEnable(bool _enable, NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsStore(call, _channel) && call.GetBoard().SetQuadQuadSquares(_enable);
}

bool CNTV2Card::GetDeviceFrameInfo(UWord _frame, NTV2Channel _channel, uint64_t& _address, uint64_t& _length) {
    const Call call(*this, __func__);
    // The length must be assigned first, because the address is computed from it. Frames lie back
    // to back from address 0 in steps of this channel's frame size: at 8388608 bytes, frame 3
    // starts at 25165824. The 64-bit length makes the product 64-bit too, so frame 600 at
    // 5033164800 does not wrap.
    return HasStore(call, _channel) && Assign(_length, call.GetBoard().FrameBytes(_channel)) &&
           Assign(_address, _frame * _length);
}

// Unvalidated, as the module asks, the SDK writes the output's number into the input's byte of its routing register,
// whatever it is. A crosspoint that the model lacks then feeds nothing, and is listed as a misuse all the same.
bool CNTV2Card::Connect(NTV2InputCrosspointID _input, NTV2OutputCrosspointID _output, bool /*_validate*/) {
    // Masking comes before every other test, so the checks and the stored route see the same
    // value: 0x123 is handled as 0x23.
    const auto written = static_cast<NTV2OutputXptID>(BitsOf(_output) & kRouteBits);
    // Black is never stored as a route; a missing entry stands for it, and GetConnectedOutput
    // turns that back into NTV2_XptBlack. Disconnect opens its own Call, so this comes before the
    // one here.
    if (written == NTV2_XptBlack) return Disconnect(_input);
    Call call(*this, __func__);
    if (!NeedsCrosspoint(call, _input)) return false;
    // The answer is dropped on purpose: only a missing input stops the connection, while a missing
    // output is reported and its route still stored.
    NeedsCrosspoint(call, written);
    // An input has one route, so a new connection replaces the old one. The same output may feed
    // several inputs.
    return Assign(call.State().routes[_input], written);
}

bool CNTV2Card::Disconnect(NTV2InputCrosspointID _input) {
    Call call(*this, __func__);
    if (!NeedsCrosspoint(call, _input)) return false;
    // Erasing an absent key does nothing, so disconnecting an input that has no route succeeds.
    call.State().routes.erase(_input);
    return true;
}

bool CNTV2Card::GetConnectedOutput(NTV2InputCrosspointID _input, NTV2OutputCrosspointID& _output) {
    const Call call(*this, __func__);
    if (!call) return false;
    const auto& routes = call.State().routes;
    // The input is not checked against the model here: one that the model lacks reads as black,
    // just like one without a route. Looking before reading also keeps the query from adding an
    // entry.
    return Assign(_output, routes.contains(_input) ? routes.at(_input) : NTV2_XptBlack);
}

bool CNTV2Card::ClearRouting() {
    const Call call(*this, __func__);
    if (call) call.State().routes.clear();
    return static_cast<bool>(call);
}

bool CNTV2Card::GetConnections(NTV2XptConnections& _connections) {
    const Call call(*this, __func__);
    if (!call) return false;
    const auto& routes = call.State().routes;
    // The caller's list is replaced, not added to, and is a copy that later routing does not
    // change. Inputs fed by black are absent from it.
    _connections = NTV2XptConnections(routes.begin(), routes.end());
    return true;
}

bool CNTV2Card::SetMixerFGInputControl(UWord _mixer, NTV2MixerKeyerInputControl _control) {
    Call call(*this, __func__);
    // Needs must pass before mixers is indexed, since _mixer comes straight from the caller. The
    // other mixer setters keep this order, and the getters do so with Has.
    return call.Needs(Widget::Mixer, _mixer) && Assign(call.State().mixers[_mixer].foreground, _control);
}

bool CNTV2Card::SetMixerBGInputControl(UWord _mixer, NTV2MixerKeyerInputControl _control) {
    Call call(*this, __func__);
    return call.Needs(Widget::Mixer, _mixer) && Assign(call.State().mixers[_mixer].background, _control);
}

bool CNTV2Card::SetMixerMode(UWord _mixer, NTV2MixerKeyerMode _mode) {
    Call call(*this, __func__);
    return call.Needs(Widget::Mixer, _mixer) && Assign(call.State().mixers[_mixer].mode, _mode);
}

bool CNTV2Card::SetMixerCoefficient(UWord _mixer, ULWord _coefficient) {
    Call call(*this, __func__);
    return call.Needs(Widget::Mixer, _mixer) && Assign(call.State().mixers[_mixer].coefficient, _coefficient);
}

bool CNTV2Card::GetMixerFGInputControl(UWord _mixer, NTV2MixerKeyerInputControl& _control) {
    const Call call(*this, __func__);
    return call.Has(Widget::Mixer, _mixer) && Assign(_control, call.State().mixers[_mixer].foreground);
}

bool CNTV2Card::GetMixerBGInputControl(UWord _mixer, NTV2MixerKeyerInputControl& _control) {
    const Call call(*this, __func__);
    return call.Has(Widget::Mixer, _mixer) && Assign(_control, call.State().mixers[_mixer].background);
}

bool CNTV2Card::GetMixerMode(UWord _mixer, NTV2MixerKeyerMode& _mode) {
    const Call call(*this, __func__);
    return call.Has(Widget::Mixer, _mixer) && Assign(_mode, call.State().mixers[_mixer].mode);
}

bool CNTV2Card::GetMixerCoefficient(UWord _mixer, ULWord& _coefficient) {
    const Call call(*this, __func__);
    return call.Has(Widget::Mixer, _mixer) && Assign(_coefficient, call.State().mixers[_mixer].coefficient);
}

bool CNTV2Card::Enable4KDCRGBMode(bool _enable) {
    Call call(*this, __func__);
    // The RGB mode is a single flag for the board, so having the converter at index 0 is enough to
    // set it.
    return call.Needs(Widget::DownConverter, 0) && Assign(call.State().downConverterRgb, _enable);
}
