#include <span>

#include "ntv2signalrouter.h"
#include "ntv2utils.h"

namespace {

constexpr int kMultiplexers = 4;
constexpr int kQuadrants = 4;
constexpr int kMixerInputs = 4;
constexpr int kRgbBit = 0x80;

constexpr NTV2OutputXptID kFrameStoreOutputs[] = {
    NTV2_XptFrameBuffer1YUV, NTV2_XptFrameBuffer2YUV, NTV2_XptFrameBuffer3YUV, NTV2_XptFrameBuffer4YUV,
    NTV2_XptFrameBuffer5YUV, NTV2_XptFrameBuffer6YUV, NTV2_XptFrameBuffer7YUV, NTV2_XptFrameBuffer8YUV};
constexpr NTV2OutputXptID kConverterOutputs[] = {NTV2_XptCSC1VidYUV, NTV2_XptCSC2VidYUV, NTV2_XptCSC3VidYUV,
                                                 NTV2_XptCSC4VidYUV, NTV2_XptCSC5VidYUV, NTV2_XptCSC6VidYUV,
                                                 NTV2_XptCSC7VidYUV, NTV2_XptCSC8VidYUV};
constexpr NTV2OutputXptID kConverterKeyOutputs[] = {NTV2_XptCSC1KeyYUV, NTV2_XptCSC2KeyYUV, NTV2_XptCSC3KeyYUV,
                                                    NTV2_XptCSC4KeyYUV, NTV2_XptCSC5KeyYUV, NTV2_XptCSC6KeyYUV,
                                                    NTV2_XptCSC7KeyYUV, NTV2_XptCSC8KeyYUV};
constexpr NTV2OutputXptID kDualLinkInOutputs[] = {NTV2_XptDuallinkIn1, NTV2_XptDuallinkIn2, NTV2_XptDuallinkIn3,
                                                  NTV2_XptDuallinkIn4, NTV2_XptDuallinkIn5, NTV2_XptDuallinkIn6,
                                                  NTV2_XptDuallinkIn7, NTV2_XptDuallinkIn8};
constexpr NTV2OutputXptID kDualLinkOutOutputs[] = {NTV2_XptDuallinkOut1, NTV2_XptDuallinkOut2, NTV2_XptDuallinkOut3,
                                                   NTV2_XptDuallinkOut4, NTV2_XptDuallinkOut5, NTV2_XptDuallinkOut6,
                                                   NTV2_XptDuallinkOut7, NTV2_XptDuallinkOut8};
constexpr NTV2OutputXptID kDualLinkOutSecondOutputs[] = {
    NTV2_XptDuallinkOut1DS2, NTV2_XptDuallinkOut2DS2, NTV2_XptDuallinkOut3DS2, NTV2_XptDuallinkOut4DS2,
    NTV2_XptDuallinkOut5DS2, NTV2_XptDuallinkOut6DS2, NTV2_XptDuallinkOut7DS2, NTV2_XptDuallinkOut8DS2};
constexpr NTV2OutputXptID kSdiInOutputs[] = {NTV2_XptSDIIn1, NTV2_XptSDIIn2, NTV2_XptSDIIn3, NTV2_XptSDIIn4,
                                             NTV2_XptSDIIn5, NTV2_XptSDIIn6, NTV2_XptSDIIn7, NTV2_XptSDIIn8};
constexpr NTV2OutputXptID kSdiInSecondOutputs[] = {NTV2_XptSDIIn1DS2, NTV2_XptSDIIn2DS2, NTV2_XptSDIIn3DS2,
                                                   NTV2_XptSDIIn4DS2, NTV2_XptSDIIn5DS2, NTV2_XptSDIIn6DS2,
                                                   NTV2_XptSDIIn7DS2, NTV2_XptSDIIn8DS2};
constexpr NTV2OutputXptID kMixerOutputs[] = {NTV2_XptMixer1VidYUV, NTV2_XptMixer2VidYUV, NTV2_XptMixer3VidYUV,
                                             NTV2_XptMixer4VidYUV};
constexpr NTV2OutputXptID kMixerKeyOutputs[] = {NTV2_XptMixer1KeyYUV, NTV2_XptMixer2KeyYUV, NTV2_XptMixer3KeyYUV,
                                                NTV2_XptMixer4KeyYUV};
constexpr NTV2OutputXptID kHdmiInOutputs[][kQuadrants] = {
    {NTV2_XptHDMIIn1, NTV2_XptHDMIIn1Q2, NTV2_XptHDMIIn1Q3, NTV2_XptHDMIIn1Q4},
    {NTV2_XptHDMIIn2, NTV2_XptHDMIIn2Q2, NTV2_XptHDMIIn2Q3, NTV2_XptHDMIIn2Q4},
    {NTV2_XptHDMIIn3, NTV2_XptBlack, NTV2_XptBlack, NTV2_XptBlack},
    {NTV2_XptHDMIIn4, NTV2_XptBlack, NTV2_XptBlack, NTV2_XptBlack},
};

// The inputs of one kind of widget are numbered in a row, a fixed number for each widget.
NTV2InputXptID Input(NTV2InputXptID _ofFirstWidget, NTV2Channel _channel, int _inputsPerWidget = 2,
                     int _channelsPerWidget = 1) {
    if (!NTV2_IS_VALID_CHANNEL(_channel)) return NTV2_INPUT_CROSSPOINT_INVALID;
    return static_cast<NTV2InputXptID>(_ofFirstWidget + _channel / _channelsPerWidget * _inputsPerWidget);
}

NTV2OutputXptID Output(std::span<const NTV2OutputXptID> _outputs, NTV2Channel _channel) {
    if (!NTV2_IS_VALID_CHANNEL(_channel)) return NTV2_OUTPUT_CROSSPOINT_INVALID;
    return _outputs[_channel * _outputs.size() / NTV2_MAX_NUM_CHANNELS];
}

NTV2OutputXptID InColour(NTV2OutputXptID _ycbcr, bool _rgb) {
    return _rgb && _ycbcr != NTV2_XptBlack ? static_cast<NTV2OutputXptID>(_ycbcr | kRgbBit) : _ycbcr;
}

}  // namespace

NTV2InputXptID GetFrameStoreInputXptFromChannel(NTV2Channel _channel, bool _secondStream) {
    return Input(_secondStream ? NTV2_XptFrameBuffer1DS2Input : NTV2_XptFrameBuffer1Input, _channel);
}

NTV2OutputXptID GetFrameStoreOutputXptFromChannel(NTV2Channel _channel, bool _rgb) {
    return InColour(Output(kFrameStoreOutputs, _channel), _rgb);
}

NTV2InputXptID GetCSCInputXptFromChannel(NTV2Channel _channel, bool _key) {
    return Input(_key ? NTV2_XptCSC1KeyInput : NTV2_XptCSC1VidInput, _channel);
}

NTV2OutputXptID GetCSCOutputXptFromChannel(NTV2Channel _channel, bool _key, bool _rgb) {
    return _key ? Output(kConverterKeyOutputs, _channel) : InColour(Output(kConverterOutputs, _channel), _rgb);
}

NTV2InputXptID GetDLInInputXptFromChannel(NTV2Channel _channel, bool _linkB) {
    return Input(_linkB ? NTV2_XptDualLinkIn1DSInput : NTV2_XptDualLinkIn1Input, _channel);
}

NTV2OutputXptID GetDLInOutputXptFromChannel(NTV2Channel _channel) {
    return Output(kDualLinkInOutputs, _channel);
}

NTV2InputXptID GetDLOutInputXptFromChannel(NTV2Channel _channel) {
    return Input(NTV2_XptDualLinkOut1Input, _channel, 1);
}

NTV2OutputXptID GetDLOutOutputXptFromChannel(NTV2Channel _channel, bool _linkB) {
    return Output(_linkB ? kDualLinkOutSecondOutputs : kDualLinkOutOutputs, _channel);
}

NTV2InputXptID GetMixerFGInputXpt(NTV2Channel _channel, bool _key) {
    return Input(_key ? NTV2_XptMixer1FGKeyInput : NTV2_XptMixer1FGVidInput, _channel, kMixerInputs, 2);
}

NTV2InputXptID GetMixerBGInputXpt(NTV2Channel _channel, bool _key) {
    return Input(_key ? NTV2_XptMixer1BGKeyInput : NTV2_XptMixer1BGVidInput, _channel, kMixerInputs, 2);
}

NTV2OutputXptID GetMixerOutputXptFromChannel(NTV2Channel _channel, bool _key) {
    return Output(_key ? kMixerKeyOutputs : kMixerOutputs, _channel);
}

NTV2InputXptID GetTSIMuxInputXptFromChannel(NTV2Channel _multiplexer, bool _linkB) {
    if (_multiplexer >= kMultiplexers) return NTV2_INPUT_CROSSPOINT_INVALID;
    return Input(_linkB ? NTV2_Xpt425Mux1BInput : NTV2_Xpt425Mux1AInput, _multiplexer);
}

NTV2OutputXptID GetTSIMuxOutputXptFromChannel(NTV2Channel _multiplexer, bool _linkB, bool _rgb) {
    if (!NTV2_IS_VALID_CHANNEL(_multiplexer)) return NTV2_OUTPUT_CROSSPOINT_INVALID;
    if (_multiplexer >= kMultiplexers) return NTV2_XptBlack;
    const NTV2OutputXptID first = _linkB ? NTV2_Xpt425Mux1BYUV : NTV2_Xpt425Mux1AYUV;
    return InColour(static_cast<NTV2OutputXptID>(first + 2 * _multiplexer), _rgb);
}

NTV2OutputXptID GetSDIInputOutputXptFromChannel(NTV2Channel _channel, bool _secondStream) {
    return Output(_secondStream ? kSdiInSecondOutputs : kSdiInOutputs, _channel);
}

NTV2OutputXptID GetInputSourceOutputXpt(NTV2InputSource _source, bool _sdiSecondStream, bool _hdmiRgb,
                                        UWord _hdmiQuadrant) {
    const NTV2Channel connector = NTV2InputSourceToChannel(_source);
    if (NTV2_INPUT_SOURCE_IS_SDI(_source)) return GetSDIInputOutputXptFromChannel(connector, _sdiSecondStream);
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source) && _hdmiQuadrant < kQuadrants) {
        return InColour(kHdmiInOutputs[connector][_hdmiQuadrant], _hdmiRgb);
    }
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) ? NTV2_XptAnalogIn : NTV2_OUTPUT_CROSSPOINT_INVALID;
}

NTV2InputXptID GetSDIOutputInputXpt(NTV2Channel _channel, bool _secondStream) {
    return Input(_secondStream ? NTV2_XptSDIOut1InputDS2 : NTV2_XptSDIOut1Input, _channel);
}

NTV2InputXptID GetOutputDestInputXpt(NTV2OutputDestination _destination, bool _sdiSecondStream, UWord _hdmiQuadrant) {
    if (NTV2_OUTPUT_DEST_IS_ANALOG(_destination)) return NTV2_XptAnalogOutInput;
    if (NTV2_OUTPUT_DEST_IS_HDMI(_destination)) {
        return static_cast<NTV2InputXptID>(NTV2_XptHDMIOutInput + (_hdmiQuadrant < kQuadrants ? _hdmiQuadrant : 0));
    }
    return GetSDIOutputInputXpt(NTV2OutputDestinationToChannel(_destination), _sdiSecondStream);
}
