// CNTV2Card: SDI, HDMI and analog connectors, and the audio that they carry.
#include "boards/call.h"
#include "boards/signal_flow.h"

using namespace ntv2sim;

namespace {

// Without 12G routing one output has the 6G and 12G modes, whichever is named.
constexpr NTV2Channel kBundledOutput = NTV2_CHANNEL3;

Connector ConnectorOf(NTV2InputSource _source, int _board) {
    if (NTV2_INPUT_SOURCE_IS_ANALOG(_source)) return Analog(_board);
    const int number = NTV2InputSourceToChannel(_source) + 1;
    return NTV2_INPUT_SOURCE_IS_HDMI(_source) ? Hdmi(number, _board) : Sdi(number, _board);
}

Signal Arriving(const Call& _call, Connector _input) {
    return SignalFlow(_call.GetWorld().studio).Arriving(_input);
}

bool SetLinkSpeed(Call& _call, NTV2Channel _output, bool SdiState::*_mode, bool _enable) {
    if (!_call.Needs(Widget::SdiOut, _output) ||
        !_call.Requires(NTV2DeviceCanDo12GSDI(_call.Model()), "there is no 12G SDI")) {
        return false;
    }
    SdiState& sdi = _call.State().sdi[NTV2DeviceCanDo12gRouting(_call.Model()) ? _output : kBundledOutput];
    if (_enable) {
        sdi.out6G = false;
        sdi.out12G = false;
    }
    return Assign(sdi.*_mode, _enable);
}

// Pictures of one transport: without a payload identifier the board takes the kind of picture from its caller.
constexpr std::pair<NTV2VideoFormat, NTV2VideoFormat> kSegmentedTwins[] = {
    {NTV2_FORMAT_1080i_5000, NTV2_FORMAT_1080psf_2500_2}, {NTV2_FORMAT_1080i_5994, NTV2_FORMAT_1080psf_2997_2},
    {NTV2_FORMAT_1080i_6000, NTV2_FORMAT_1080psf_3000_2}, {NTV2_FORMAT_625_5000, NTV2_FORMAT_625psf_2500},
    {NTV2_FORMAT_525_5994, NTV2_FORMAT_525psf_2997},
};

NTV2VideoFormat AsTheCallerSays(NTV2VideoFormat _format, bool _progressivePicture) {
    for (const auto& [interlaced, segmented] : kSegmentedTwins) {
        if (_format == interlaced || _format == segmented) return _progressivePicture ? segmented : interlaced;
    }
    return _format;
}

bool NeedsAudio(Call& _call, NTV2AudioSystem _system) {
    return _call.Needs(Widget::AudioSystem, _system);
}

}  // namespace

NTV2VideoFormat CNTV2Card::GetInputVideoFormat(NTV2InputSource _source, bool _isProgressive) {
    const Call call(*this, __func__);
    if (!call || !NTV2_IS_VALID_INPUT_SOURCE(_source)) return NTV2_FORMAT_UNKNOWN;
    const Connector input = ConnectorOf(_source, GetIndexNumber());
    if (input.kind == Connector::Kind::Sdi && input.index < kMaxChannels) {
        const Settling& settling = call.GetBoard().channels[input.index].settling;
        if (settling.framesLeft > 0) return settling.sent;
    }
    const Signal signal = Arriving(call, input);
    if (!signal) return NTV2_FORMAT_UNKNOWN;
    // The SDK names 4K on HDMI as four squares, and on one SDI link as a single image.
    if (input.kind != Connector::Kind::Sdi) return Spelled(signal->format, input.kind == Connector::Kind::Hdmi);
    // As the SDK's SDI detection: the payload identifier, else the link's own raster and the caller's word.
    if (signal->payloadId != NTV2_FORMAT_UNKNOWN) return signal->payloadId;
    return AsTheCallerSays(Spelled(signal->format, false), _isProgressive);
}

NTV2VideoFormat CNTV2Card::GetReferenceVideoFormat() {
    const Call call(*this, __func__);
    const Signal signal = call ? Arriving(call, Reference(GetIndexNumber())) : std::nullopt;
    return signal ? signal->format : NTV2_FORMAT_UNKNOWN;
}

bool CNTV2Card::GetSDIInput3GbPresent(bool& _present, NTV2Channel _input) {
    const Call call(*this, __func__);
    if (!call.Has(Widget::SdiIn, _input)) return false;
    const Signal signal = Arriving(call, Sdi(_input + 1, GetIndexNumber()));
    return Assign(_present, signal && IsVideoFormatB(signal->format));
}

bool CNTV2Card::GetSDITransmitEnable(NTV2Channel _connector, bool& _enabled) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _connector) && Assign(_enabled, call.GetBoard().Transmits(_connector));
}

bool CNTV2Card::SetSDITransmitEnable(NTV2Channel _connector, bool _enable) {
    Call call(*this, __func__);
    if (call && !NTV2DeviceHasBiDirectionalSDI(call.Model())) return NTV2_IS_VALID_CHANNEL(_connector);
    if (!call.Needs(Widget::SdiOut, _connector)) return false;
    Board& board = call.GetBoard();
    Settling& settling = board.channels[_connector].settling;
    if (_enable) {
        settling = {};
    } else if (board.Transmits(_connector)) {
        const std::optional<Frame> sent =
            SignalFlow(call.GetWorld().studio).Leaving(Sdi(_connector + 1, GetIndexNumber()));
        settling = {Settling::kFrames, sent ? Spelled(sent->format, false) : NTV2_FORMAT_UNKNOWN};
    }
    return Assign(call.State().sdi[_connector].transmit, _enable);
}

bool CNTV2Card::GetSDIOutputStandard(UWord _output, NTV2Standard& _standard) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_standard, call.State().sdi[_output].standard);
}

bool CNTV2Card::SetSDIOutputStandard(UWord _output, NTV2Standard _standard) {
    Call call(*this, __func__);
    return call.Needs(Widget::SdiOut, _output) && Assign(call.State().sdi[_output].standard, _standard);
}

bool CNTV2Card::GetSDIOut6GEnable(NTV2Channel _output, bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDo12GSDI(call.Model()) && call.Has(Widget::SdiOut, _output) &&
           Assign(_enabled, call.State().sdi[NTV2DeviceCanDo12gRouting(call.Model()) ? _output : kBundledOutput].out6G);
}

bool CNTV2Card::GetSDIOut12GEnable(NTV2Channel _output, bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDo12GSDI(call.Model()) && call.Has(Widget::SdiOut, _output) &&
           Assign(_enabled,
                  call.State().sdi[NTV2DeviceCanDo12gRouting(call.Model()) ? _output : kBundledOutput].out12G);
}

bool CNTV2Card::SetSDIOut6GEnable(NTV2Channel _output, bool _enable) {
    Call call(*this, __func__);
    return SetLinkSpeed(call, _output, &SdiState::out6G, _enable);
}

bool CNTV2Card::SetSDIOut12GEnable(NTV2Channel _output, bool _enable) {
    Call call(*this, __func__);
    return SetLinkSpeed(call, _output, &SdiState::out12G, _enable);
}

bool CNTV2Card::SetSDIInLevelBtoLevelAConversion(UWord _input, bool _enable) {
    Call call(*this, __func__);
    return call && NTV2DeviceCanDo3GLevelConversion(call.Model()) && call.Needs(Widget::SdiIn, _input) &&
           Assign(call.State().sdi[_input].levelBToA, _enable);
}

bool CNTV2Card::GetSDIInLevelBtoLevelAConversion(UWord _input, bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDo3GLevelConversion(call.Model()) && call.Has(Widget::SdiIn, _input) &&
           Assign(_enabled, call.State().sdi[_input].levelBToA);
}

bool CNTV2Card::GetSDIOutLevelAtoLevelBConversion(UWord _output, bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDo3GLevelConversion(call.Model()) && call.Has(Widget::SdiOut, _output) &&
           Assign(_enabled, call.State().sdi[_output].levelAToB);
}

bool CNTV2Card::SetSDIOutLevelAtoLevelBConversion(UWord _output, bool _enable) {
    Call call(*this, __func__);
    return call && NTV2DeviceCanDo3GLevelConversion(call.Model()) && call.Needs(Widget::SdiOut, _output) &&
           Assign(call.State().sdi[_output].levelAToB, _enable);
}

bool CNTV2Card::GetSDIOutRGBLevelAConversion(UWord _output, bool& _enabled) {
    const Call call(*this, __func__);
    return call && NTV2DeviceCanDoRGBLevelAConversion(call.Model()) && call.Has(Widget::SdiOut, _output) &&
           Assign(_enabled, call.State().sdi[_output].rgbLevelA);
}

bool CNTV2Card::SetSDIOutRGBLevelAConversion(UWord _output, bool _enable) {
    Call call(*this, __func__);
    return call && NTV2DeviceCanDoRGBLevelAConversion(call.Model()) && call.Needs(Widget::SdiOut, _output) &&
           Assign(call.State().sdi[_output].rgbLevelA, _enable);
}

bool CNTV2Card::SetSDIOutRGBLevelAConversion(const NTV2ChannelSet& _outputs, bool _enable) {
    return ForEach(_outputs, [&](NTV2Channel _output) {
        return SetSDIOutRGBLevelAConversion(static_cast<UWord>(_output), _enable);
    });
}

bool CNTV2Card::GetVideoHOffset(int& _offset, UWord _output) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_offset, ReadOutputTiming(call.GetBoard(), _output).horizontal);
}

bool CNTV2Card::GetVideoVOffset(int& _offset, UWord _output) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_offset, ReadOutputTiming(call.GetBoard(), _output).vertical);
}

// The SDK reads the timing register that ReadOutputTimingControl reaches and writes it back with one of its two
// offsets changed, to every output that WriteOutputTimingControl reaches.
bool CNTV2Card::SetVideoHOffset(int _offset, UWord _output) {
    Call call(*this, __func__);
    if (!call.Needs(Widget::SdiOut, _output)) return false;
    WriteOutputTiming(call.GetBoard(), _output, _offset, ReadOutputTiming(call.GetBoard(), _output).vertical);
    return true;
}

bool CNTV2Card::SetVideoVOffset(int _offset, UWord _output) {
    Call call(*this, __func__);
    if (!call.Needs(Widget::SdiOut, _output)) return false;
    WriteOutputTiming(call.GetBoard(), _output, ReadOutputTiming(call.GetBoard(), _output).horizontal, _offset);
    return true;
}

bool CNTV2Card::GetHDMIInputColor(NTV2LHIHDMIColorSpace& _colorSpace, NTV2Channel _input) {
    const Call call(*this, __func__);
    // A board with one HDMI input answers for that one.
    const int input = call.Has(Widget::HdmiIn, 1) ? _input : 0;
    if (!call.Has(Widget::HdmiIn, input)) return false;
    const Signal signal = Arriving(call, Hdmi(input + 1, GetIndexNumber()));
    const bool rgb = signal && signal->picture.IsRgb();
    return Assign(_colorSpace, rgb ? NTV2_LHIHDMIColorSpaceRGB : NTV2_LHIHDMIColorSpaceYCbCr);
}

bool CNTV2Card::GetHDMIOutVideoStandard(NTV2Standard& _standard) {
    const Call call(*this, __func__);
    return call.Has(Widget::HdmiOut, 0) && Assign(_standard, call.State().hdmi.standard);
}

bool CNTV2Card::GetHDMIOutVideoFPS(NTV2FrameRate& _rate) {
    const Call call(*this, __func__);
    return call.Has(Widget::HdmiOut, 0) && Assign(_rate, call.State().hdmi.rate);
}

bool CNTV2Card::GetLHIHDMIOutColorSpace(NTV2LHIHDMIColorSpace& _colorSpace) {
    const Call call(*this, __func__);
    return call.Has(Widget::HdmiOut, 0) && Assign(_colorSpace, call.State().hdmi.colorSpace);
}

bool CNTV2Card::SetHDMIOutVideoStandard(NTV2Standard _standard) {
    Call call(*this, __func__);
    return call.Needs(Widget::HdmiOut, 0) && Assign(call.State().hdmi.standard, _standard);
}

bool CNTV2Card::SetHDMIOutVideoFPS(NTV2FrameRate _rate) {
    Call call(*this, __func__);
    return call.Needs(Widget::HdmiOut, 0) && Assign(call.State().hdmi.rate, _rate);
}

bool CNTV2Card::SetLHIHDMIOutColorSpace(NTV2LHIHDMIColorSpace _colorSpace) {
    Call call(*this, __func__);
    return call.Needs(Widget::HdmiOut, 0) && Assign(call.State().hdmi.colorSpace, _colorSpace);
}

bool CNTV2Card::GetHDMIV2Mode(NTV2HDMIV2Mode& _mode) {
    const Call call(*this, __func__);
    return call && NTV2DeviceGetHDMIVersion(call.Model()) > 1 && Assign(_mode, call.State().hdmi.mode);
}

// The SDK writes the mode into the two bits of the rasteriser's register, whatever it is.
bool CNTV2Card::SetHDMIV2Mode(NTV2HDMIV2Mode _mode) {
    constexpr ULWord kRasterModeBits = 0x3;
    const Call call(*this, __func__);
    return call && NTV2DeviceGetHDMIVersion(call.Model()) > 1 &&
           Assign(call.State().hdmi.mode, static_cast<NTV2HDMIV2Mode>(BitsOf(_mode) & kRasterModeBits));
}

bool CNTV2Card::GetNumberAudioChannels(ULWord& _count, NTV2AudioSystem _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::AudioSystem, _system) && Assign(_count, call.State().audio[_system].channels);
}

bool CNTV2Card::SetNumberAudioChannels(ULWord _count, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return NeedsAudio(call, _system) && (_count == 6 || _count == 8 || _count == 16) &&
           call.Requires(_count <= NTV2DeviceGetMaxAudioChannels(call.Model()), "there are not so many channels") &&
           Assign(call.State().audio[_system].channels, static_cast<int>(_count));
}

bool CNTV2Card::GetAudioRate(NTV2AudioRate& _rate, NTV2AudioSystem _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::AudioSystem, _system) && Assign(_rate, call.State().audio[_system].rate);
}

bool CNTV2Card::SetAudioRate(NTV2AudioRate _rate, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return NeedsAudio(call, _system) &&
           call.Requires(_rate == NTV2_AUDIO_48K || (_rate == NTV2_AUDIO_96K && NTV2DeviceCanDoAudio96K(call.Model())),
                         "there is no such audio rate") &&
           Assign(call.State().audio[_system].rate, _rate);
}

// As AJA's SDK: a board with stacked audio has its buffers fixed at 4 MB, which the getter answers without reading
// the register, and the setter refuses any other size.
bool CNTV2Card::GetAudioBufferSize(NTV2AudioBufferSize& _size, NTV2AudioSystem _system) {
    const Call call(*this, __func__);
    if (!call.Has(Widget::AudioSystem, _system)) return false;
    return Assign(_size, NTV2DeviceCanDoStackedAudio(call.Model()) ? NTV2_AUDIO_BUFFER_SIZE_4MB
                                                                   : call.State().audio[_system].bufferSize);
}

bool CNTV2Card::SetAudioBufferSize(NTV2AudioBufferSize _size, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    if (!NeedsAudio(call, _system)) return false;
    if (NTV2DeviceCanDoStackedAudio(call.Model()) && _size != NTV2_AUDIO_BUFFER_SIZE_4MB) return false;
    return Assign(call.State().audio[_system].bufferSize, _size);
}

bool CNTV2Card::GetAudioLoopBack(NTV2AudioLoopBack& _mode, NTV2AudioSystem _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::AudioSystem, _system) && Assign(_mode, call.State().audio[_system].loopBack);
}

bool CNTV2Card::SetAudioLoopBack(NTV2AudioLoopBack _mode, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return NeedsAudio(call, _system) && Assign(call.State().audio[_system].loopBack, _mode);
}

bool CNTV2Card::SetAudioSystemInputSource(NTV2AudioSystem _system, NTV2AudioSource _source,
                                          NTV2EmbeddedAudioInput _input) {
    Call call(*this, __func__);
    if (!NeedsAudio(call, _system) || _source >= NTV2_AUDIO_SOURCE_INVALID) return false;
    AudioSystemState& system = call.State().audio[_system];
    system.source = _source;
    // The SDK passes over an input that does not exist, and the old one stays.
    if (_input < NTV2_EMBEDDED_AUDIO_INPUT_INVALID) system.input = _input;
    return true;
}

bool CNTV2Card::GetAudioSystemInputSource(NTV2AudioSystem _system, NTV2AudioSource& _source,
                                          NTV2EmbeddedAudioInput& _input) {
    const Call call(*this, __func__);
    _source = NTV2_AUDIO_SOURCE_INVALID;
    _input = NTV2_EMBEDDED_AUDIO_INPUT_INVALID;
    if (!call || !call.Has(Widget::AudioSystem, _system)) return false;
    const AudioSystemState& system = call.State().audio[_system];
    _source = system.source;
    if (_source == NTV2_AUDIO_EMBEDDED) _input = system.input;
    return true;
}

bool CNTV2Card::GetSDIOutputAudioSystem(NTV2Channel _output, NTV2AudioSystem& _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_system, call.State().sdi[_output].audioSystem);
}

bool CNTV2Card::GetSDIOutputDS2AudioSystem(NTV2Channel _output, NTV2AudioSystem& _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_system, call.State().sdi[_output].stream2AudioSystem);
}

bool CNTV2Card::SetSDIOutputAudioSystem(NTV2Channel _output, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return call.Needs(Widget::SdiOut, _output) && NeedsAudio(call, _system) &&
           Assign(call.State().sdi[_output].audioSystem, _system);
}

bool CNTV2Card::SetSDIOutputDS2AudioSystem(NTV2Channel _output, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return call.Needs(Widget::SdiOut, _output) && NeedsAudio(call, _system) &&
           Assign(call.State().sdi[_output].stream2AudioSystem, _system);
}

bool CNTV2Card::GetSDIOutputAudioEnabled(NTV2Channel _output, bool& _enabled) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(_enabled, call.State().sdi[_output].embedAudio);
}

bool CNTV2Card::SetSDIOutputAudioEnabled(NTV2Channel _output, const bool& _enable) {
    const Call call(*this, __func__);
    return call.Has(Widget::SdiOut, _output) && Assign(call.State().sdi[_output].embedAudio, _enable);
}

bool CNTV2Card::GetHDMIOutAudioChannels(NTV2HDMIAudioChannels& _channels) {
    const Call call(*this, __func__);
    return call.Has(Widget::HdmiOut, 0) && Assign(_channels, call.State().hdmi.audioChannels);
}

bool CNTV2Card::SetHDMIOutAudioChannels(NTV2HDMIAudioChannels _channels) {
    Call call(*this, __func__);
    return call.Needs(Widget::HdmiOut, 0) && Assign(call.State().hdmi.audioChannels, _channels);
}

// The board keeps the system; the simulated output always takes its first eight channels.
bool CNTV2Card::GetHDMIOutAudioSource8Channel(NTV2AudioChannelOctet& _channels, NTV2AudioSystem& _system) {
    const Call call(*this, __func__);
    return call.Has(Widget::HdmiOut, 0) && Assign(_channels, NTV2_AudioChannel1_8) &&
           Assign(_system, call.State().hdmi.audioSystem);
}

bool CNTV2Card::SetHDMIOutAudioSource8Channel(NTV2AudioChannelOctet /*_channels*/, NTV2AudioSystem _system) {
    Call call(*this, __func__);
    return call.Needs(Widget::HdmiOut, 0) && NeedsAudio(call, _system) &&
           Assign(call.State().hdmi.audioSystem, _system);
}
