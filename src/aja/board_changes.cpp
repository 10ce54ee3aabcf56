/*
 * Takes back what a start did to the board, and supplies the settings that starts change as pairs
 * of read and write functions. BoardChanges reads a setting before writing it and keeps the write
 * function with the former value as a step; the destructor runs the steps, and Keep drops the undo
 * steps once the start has succeeded. The setting functions touch no board themselves: they bring
 * SDK calls of differing argument order into one shape. Their closures capture by value, because a
 * step can hold them long after the function has returned.
 */
#include "aja/board_changes.h"

#include "aja/board_call.h"
#include "aja/board_modes.h"
#include "aja/turned_connectors.h"

#include <ntv2devicefeatures.h>

namespace kx {

// Newest first matters when one setting was changed twice: for A to B to C the steps hold A and
// then B, so the undo writes B, then A, and ends at A. One failed step does not stop the rest.
BoardChanges::~BoardChanges() {
    for (; !m_steps.empty(); m_steps.pop_back()) {
        // An exception that left a destructor would end the process, hence ComBoundary round the
        // undo. A shared step has an empty `undo`, which would throw if it were called.
        Step& step = m_steps.back();
        // A board that refuses is logged by the call; a throw, such as a stalled holder of the board's record, here.
        const HRESULT undone = step.undo ? ComBoundary([&] { KX_BOARD_TRY(step.undo(m_card)); }) : S_OK;
        if (FAILED(undone)) KX_LOG(kLogError, L"A change of the board NOT PUT BACK hr=%08X", undone);
        // Released at its own place in the list, after the newer changes are undone and before the
        // older ones. In an undo step this is null, and the reset does nothing.
        step.shared.reset();
    }
}

// The order is needed: undo steps have a null `shared`, so they must be gone before the loop calls
// through it. What stays keeps its order, and so is still released newest first. A change recorded
// after this call is undone as usual.
void BoardChanges::Keep(bool _below4K) noexcept {
    std::erase_if(m_steps, [](const Step& _step) { return !_step.shared; });
    for (Step& step : m_steps) step.shared->Keep(_below4K);
}

// Answers the mode that ApplyMultiFormatMode reports, which can differ from `_wanted`. The former
// mode is read first, so a board that does not tell it causes a throw before anything is changed.
bool ApplyMultiFormat(const BoardChannel& _board, bool _wanted, BoardChanges& _changes) {
    if (!NTV2DeviceCanDoMultiFormat(_board.model)) return false;
    bool former = false;
    KX_BOARD_MUST(_board.card.GetMultiFormatMode(former));
    const bool mode = ApplyMultiFormatMode(_board.card, _board.model, _wanted);
    // With a former mode of false and a result of true, the undo writes false; with true and true
    // there is nothing to record.
    if (mode != former) _changes.OnUndo([former](CNTV2Card& _card) { return _card.SetMultiFormatMode(former); });
    return mode;
}

// A turn to receive is noted for whoever reads the connector next, in any process. Every write of receive counts as a
// turn: the undo writes it only where the start had turned the connector to transmit, and a connector that received
// already costs a reader no more than a short wait.
Setting<bool> Transmitting(const ChannelName& _board, NTV2Channel _connector) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDITransmitEnable(_connector, _on); },
            [=](CNTV2Card& _card, bool _on) {
                // A refused turn leaves before the note, so only a turn that the board has
                // accepted is announced.
                if (!_card.SetSDITransmitEnable(_connector, _on)) return false;
                if (!_on) NoteTurnToReceive(_board, _connector);
                return true;
            }};
}

Setting<NTV2OutputCrosspointID> RouteInto(NTV2InputCrosspointID _input) {
    return {
        [=](CNTV2Card& _card, NTV2OutputCrosspointID& _output) { return _card.GetConnectedOutput(_input, _output); },
        [=](CNTV2Card& _card, NTV2OutputCrosspointID _output) {
            // An input that had no route reads as NTV2_XptBlack, so its undo arrives here as black
            // and must disconnect. The `false` tells the SDK not to validate the route first.
            return _output == NTV2_XptBlack ? _card.Disconnect(_input) : _card.Connect(_input, _output, false);
        }};
}

Setting<NTV2HDMIV2Mode> HdmiRasterMode() {
    return {[](CNTV2Card& _card, NTV2HDMIV2Mode& _mode) { return _card.GetHDMIV2Mode(_mode); },
            [](CNTV2Card& _card, NTV2HDMIV2Mode _mode) { return _card.SetHDMIV2Mode(_mode); }};
}

// Both halves are read and written in one call. They compare as a pair, so a change of the audio
// system alone is also recorded, and the undo restores both.
Setting<HdmiAudio> HdmiAudioSource() {
    return {[](CNTV2Card& _card, HdmiAudio& _source) {
                return _card.GetHDMIOutAudioSource8Channel(_source.first, _source.second);
            },
            [](CNTV2Card& _card, HdmiAudio _source) {
                return _card.SetHDMIOutAudioSource8Channel(_source.first, _source.second);
            }};
}

Setting<NTV2EveryFrameTaskMode> TaskMode() {
    return {[](CNTV2Card& _card, NTV2EveryFrameTaskMode& _mode) { return _card.GetEveryFrameServices(_mode); },
            [](CNTV2Card& _card, NTV2EveryFrameTaskMode _mode) { return _card.SetEveryFrameServices(_mode); }};
}

// Enabled for a pair of connectors, while WatchdogTimeout is one value for the board, passed
// through unscaled in the SDK's units.
Setting<bool> WatchdogEnabled(UWord _pair) {
    return {[=](CNTV2Card& _card, bool& _enabled) { return _card.GetSDIWatchdogEnable(_enabled, _pair); },
            [=](CNTV2Card& _card, bool _enabled) { return _card.SetSDIWatchdogEnable(_enabled, _pair); }};
}

Setting<ULWord> WatchdogTimeout() {
    return {[](CNTV2Card& _card, ULWord& _units) { return _card.GetSDIWatchdogTimeout(_units); },
            [](CNTV2Card& _card, ULWord _units) { return _card.SetSDIWatchdogTimeout(_units); }};
}

// The SDK has two calls for this; joined under one bool, an undo picks the right one from the
// former value.
Setting<bool> ChannelEnabled(NTV2Channel _store) {
    return {
        [=](CNTV2Card& _card, bool& _on) { return _card.IsChannelEnabled(_store, _on); },
        [=](CNTV2Card& _card, bool _on) { return _on ? _card.EnableChannel(_store) : _card.DisableChannel(_store); }};
}

Setting<NTV2Mode> ModeOf(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, NTV2Mode& _mode) { return _card.GetMode(_store, _mode); },
            [=](CNTV2Card& _card, NTV2Mode _mode) { return _card.SetMode(_store, _mode); }};
}

// The two `false` arguments are the SDK's retail flag and its flag for keeping the VANC settings,
// so a write may change the VANC mode as well.
Setting<NTV2VideoFormat> VideoFormatOf(NTV2Channel _store) {
    return {
        [=](CNTV2Card& _card, NTV2VideoFormat& _format) { return _card.GetVideoFormat(_format, _store); },
        [=](CNTV2Card& _card, NTV2VideoFormat _format) { return _card.SetVideoFormat(_format, false, false, _store); }};
}

Setting<NTV2FrameBufferFormat> PixelFormatOf(NTV2Channel _store) {
    return {
        [=](CNTV2Card& _card, NTV2FrameBufferFormat& _format) { return _card.GetFrameBufferFormat(_store, _format); },
        [=](CNTV2Card& _card, NTV2FrameBufferFormat _format) {
            return _card.SetFrameBufferFormat(_store, _format, false);
        }};
}

Setting<NTV2VANCMode> VancModeOf(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, NTV2VANCMode& _mode) { return _card.GetVANCMode(_mode, _store); },
            [=](CNTV2Card& _card, NTV2VANCMode _mode) {
                // The SDK reads one mode of three but writes two flags: off gives false and false,
                // tall gives true and false, taller gives true and true. The undo can thus write
                // back whichever mode was read.
                return _card.SetEnableVANCData(_mode != NTV2_VANCMODE_OFF, _mode == NTV2_VANCMODE_TALLER, _store);
            }};
}

Setting<NTV2VANCDataShiftMode> VancShiftOf(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, NTV2VANCDataShiftMode& _mode) { return _card.GetVANCShiftMode(_store, _mode); },
            [=](CNTV2Card& _card, NTV2VANCDataShiftMode _mode) { return _card.SetVANCShiftMode(_store, _mode); }};
}

// A 4K picture split into four quadrants; Interleave is the other split, in which neighbouring
// samples are dealt out to the four parts.
Setting<bool> Squares(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.Get4kSquaresEnable(_on, _store); },
            [=](CNTV2Card& _card, bool _on) { return _card.Set4kSquaresEnable(_on, _store); }};
}

Setting<bool> Interleave(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetTsiFrameEnable(_on, _store); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetTsiFrameEnable(_on, _store); }};
}

// For pictures of 8K size, as is QuadQuadSquares.
Setting<bool> QuadQuadFrames(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetQuadQuadFrameEnable(_on, _store); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetQuadQuadFrameEnable(_on, _store); }};
}

Setting<bool> QuadQuadSquares(NTV2Channel _store) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetQuadQuadSquaresEnable(_on, _store); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetQuadQuadSquaresEnable(_on, _store); }};
}

// For 3G signals: an input that arrives as level B is turned into level A before the board uses
// it. LevelAToLevelB is the reverse, on an output.
Setting<bool> LevelBToLevelA(UWord _input) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIInLevelBtoLevelAConversion(_input, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIInLevelBtoLevelAConversion(_input, _on); }};
}

// A signed shift of the output's timing in pixels; VerticalOffsetOf does the same in lines.
Setting<int> HorizontalOffsetOf(UWord _output) {
    return {[=](CNTV2Card& _card, int& _offset) { return _card.GetVideoHOffset(_offset, _output); },
            [=](CNTV2Card& _card, int _offset) { return _card.SetVideoHOffset(_offset, _output); }};
}

Setting<int> VerticalOffsetOf(UWord _output) {
    return {[=](CNTV2Card& _card, int& _offset) { return _card.GetVideoVOffset(_offset, _output); },
            [=](CNTV2Card& _card, int _offset) { return _card.SetVideoVOffset(_offset, _output); }};
}

Setting<bool> LevelAToLevelB(UWord _output) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIOutLevelAtoLevelBConversion(_output, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIOutLevelAtoLevelBConversion(_output, _on); }};
}

Setting<bool> RgbLevelA(UWord _output) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIOutRGBLevelAConversion(_output, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIOutRGBLevelAConversion(_output, _on); }};
}

Setting<NTV2Standard> OutputStandardOf(UWord _output) {
    return {[=](CNTV2Card& _card, NTV2Standard& _standard) { return _card.GetSDIOutputStandard(_output, _standard); },
            [=](CNTV2Card& _card, NTV2Standard _standard) { return _card.SetSDIOutputStandard(_output, _standard); }};
}

Setting<NTV2AudioSystem> AudioSystemOfOutput(NTV2Channel _output) {
    return {[=](CNTV2Card& _card, NTV2AudioSystem& _system) { return _card.GetSDIOutputAudioSystem(_output, _system); },
            [=](CNTV2Card& _card, NTV2AudioSystem _system) { return _card.SetSDIOutputAudioSystem(_output, _system); }};
}

// A link that carries two data streams can embed audio in each; this is the system for the second,
// and AudioSystemOfOutput is for the first.
Setting<NTV2AudioSystem> Stream2AudioSystemOfOutput(NTV2Channel _output) {
    return {
        [=](CNTV2Card& _card, NTV2AudioSystem& _system) { return _card.GetSDIOutputDS2AudioSystem(_output, _system); },
        [=](CNTV2Card& _card, NTV2AudioSystem _system) { return _card.SetSDIOutputDS2AudioSystem(_output, _system); }};
}

Setting<ULWord> AudioChannelsOf(NTV2AudioSystem _system) {
    return {[=](CNTV2Card& _card, ULWord& _count) { return _card.GetNumberAudioChannels(_count, _system); },
            [=](CNTV2Card& _card, ULWord _count) { return _card.SetNumberAudioChannels(_count, _system); }};
}

Setting<NTV2AudioRate> AudioRateOf(NTV2AudioSystem _system) {
    return {[=](CNTV2Card& _card, NTV2AudioRate& _rate) { return _card.GetAudioRate(_rate, _system); },
            [=](CNTV2Card& _card, NTV2AudioRate _rate) { return _card.SetAudioRate(_rate, _system); }};
}

Setting<NTV2AudioBufferSize> AudioBufferSizeOf(NTV2AudioSystem _system) {
    return {[=](CNTV2Card& _card, NTV2AudioBufferSize& _size) { return _card.GetAudioBufferSize(_size, _system); },
            [=](CNTV2Card& _card, NTV2AudioBufferSize _size) { return _card.SetAudioBufferSize(_size, _system); }};
}

// With loop-back on, the output plays the audio system's input instead of the samples in its
// buffer.
Setting<NTV2AudioLoopBack> AudioLoopBackOf(NTV2AudioSystem _system) {
    return {[=](CNTV2Card& _card, NTV2AudioLoopBack& _mode) { return _card.GetAudioLoopBack(_mode, _system); },
            [=](CNTV2Card& _card, NTV2AudioLoopBack _mode) { return _card.SetAudioLoopBack(_mode, _system); }};
}

// The input matters only when the source is embedded audio, but the SDK takes both in one call, so
// they are recorded and restored together.
Setting<AudioInput> AudioInputOf(NTV2AudioSystem _system) {
    return {[=](CNTV2Card& _card, AudioInput& _input) {
                return _card.GetAudioSystemInputSource(_system, _input.first, _input.second);
            },
            [=](CNTV2Card& _card, AudioInput _input) {
                return _card.SetAudioSystemInputSource(_system, _input.first, _input.second);
            }};
}

// The clock source that the board's outputs are locked to, so a change reaches channels other than
// the caller's.
Setting<NTV2ReferenceSource> Reference() {
    return {[](CNTV2Card& _card, NTV2ReferenceSource& _source) { return _card.GetReference(_source); },
            [](CNTV2Card& _card, NTV2ReferenceSource _source) { return _card.SetReference(_source); }};
}

Setting<NTV2MixerKeyerInputControl> MixerForeground(UWord _mixer) {
    return {[=](CNTV2Card& _card, NTV2MixerKeyerInputControl& _control) {
                return _card.GetMixerFGInputControl(_mixer, _control);
            },
            [=](CNTV2Card& _card, NTV2MixerKeyerInputControl _control) {
                return _card.SetMixerFGInputControl(_mixer, _control);
            }};
}

Setting<NTV2MixerKeyerInputControl> MixerBackground(UWord _mixer) {
    return {[=](CNTV2Card& _card, NTV2MixerKeyerInputControl& _control) {
                return _card.GetMixerBGInputControl(_mixer, _control);
            },
            [=](CNTV2Card& _card, NTV2MixerKeyerInputControl _control) {
                return _card.SetMixerBGInputControl(_mixer, _control);
            }};
}

Setting<NTV2MixerKeyerMode> MixerMode(UWord _mixer) {
    return {[=](CNTV2Card& _card, NTV2MixerKeyerMode& _mode) { return _card.GetMixerMode(_mixer, _mode); },
            [=](CNTV2Card& _card, NTV2MixerKeyerMode _mode) { return _card.SetMixerMode(_mixer, _mode); }};
}

// The weight of the foreground against the background when MixerMode is set to mix.
Setting<ULWord> MixerCoefficient(UWord _mixer) {
    return {[=](CNTV2Card& _card, ULWord& _coefficient) { return _card.GetMixerCoefficient(_mixer, _coefficient); },
            [=](CNTV2Card& _card, ULWord _coefficient) { return _card.SetMixerCoefficient(_mixer, _coefficient); }};
}

Setting<bool> EmbeddedAudioOf(NTV2Channel _output) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIOutputAudioEnabled(_output, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIOutputAudioEnabled(_output, _on); }};
}

Setting<bool> Link6G(NTV2Channel _output) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIOut6GEnable(_output, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIOut6GEnable(_output, _on); }};
}

Setting<bool> Link12G(NTV2Channel _output) {
    return {[=](CNTV2Card& _card, bool& _on) { return _card.GetSDIOut12GEnable(_output, _on); },
            [=](CNTV2Card& _card, bool _on) { return _card.SetSDIOut12GEnable(_output, _on); }};
}

Setting<NTV2Standard> HdmiStandard() {
    return {[](CNTV2Card& _card, NTV2Standard& _standard) { return _card.GetHDMIOutVideoStandard(_standard); },
            [](CNTV2Card& _card, NTV2Standard _standard) { return _card.SetHDMIOutVideoStandard(_standard); }};
}

Setting<NTV2FrameRate> HdmiFrameRate() {
    return {[](CNTV2Card& _card, NTV2FrameRate& _rate) { return _card.GetHDMIOutVideoFPS(_rate); },
            [](CNTV2Card& _card, NTV2FrameRate _rate) { return _card.SetHDMIOutVideoFPS(_rate); }};
}

Setting<NTV2LHIHDMIColorSpace> HdmiColorSpace() {
    return {[](CNTV2Card& _card, NTV2LHIHDMIColorSpace& _colours) { return _card.GetLHIHDMIOutColorSpace(_colours); },
            [](CNTV2Card& _card, NTV2LHIHDMIColorSpace _colours) { return _card.SetLHIHDMIOutColorSpace(_colours); }};
}

// How many channels the HDMI output carries; HdmiAudioSource says where they come from.
Setting<NTV2HDMIAudioChannels> HdmiAudioChannels() {
    return {[](CNTV2Card& _card, NTV2HDMIAudioChannels& _channels) { return _card.GetHDMIOutAudioChannels(_channels); },
            [](CNTV2Card& _card, NTV2HDMIAudioChannels _channels) { return _card.SetHDMIOutAudioChannels(_channels); }};
}

// The SDK has no call that reads it.
Setting<bool> DownConverterRgb() {
    return {[](CNTV2Card& _card, bool& _on) {
                ULWord bit = 0;
                // ReadRegister masks and shifts, so `bit` holds just the RGB flag. It has to be
                // the flag that Enable4KDCRGBMode writes, or the undo would put back a wrong
                // value. A failed read answers false, on which BoardChanges makes no change.
                const bool known = _card.ReadRegister(kRegDC1, bit, kRegMask4KDCRGBMode, kRegShift4KDCRGBMode);
                _on = bit != 0;
                return known;
            },
            [](CNTV2Card& _card, bool _on) { return _card.Enable4KDCRGBMode(_on); }};
}

}  // namespace kx
