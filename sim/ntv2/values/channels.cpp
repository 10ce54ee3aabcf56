#include "ntv2utils.h"

namespace {

constexpr int kHdmiInputs = 4;

constexpr NTV2TCIndex kVitcSlots[] = {NTV2_TCINDEX_SDI1, NTV2_TCINDEX_SDI2, NTV2_TCINDEX_SDI3, NTV2_TCINDEX_SDI4,
                                      NTV2_TCINDEX_SDI5, NTV2_TCINDEX_SDI6, NTV2_TCINDEX_SDI7, NTV2_TCINDEX_SDI8};
constexpr NTV2TCIndex kLtcSlots[] = {NTV2_TCINDEX_SDI1_LTC, NTV2_TCINDEX_SDI2_LTC, NTV2_TCINDEX_SDI3_LTC,
                                     NTV2_TCINDEX_SDI4_LTC, NTV2_TCINDEX_SDI5_LTC, NTV2_TCINDEX_SDI6_LTC,
                                     NTV2_TCINDEX_SDI7_LTC, NTV2_TCINDEX_SDI8_LTC};
constexpr NTV2ReferenceSource kReferences[] = {
    NTV2_REFERENCE_ANALOG_INPUT1, NTV2_REFERENCE_HDMI_INPUT1, NTV2_REFERENCE_HDMI_INPUT2, NTV2_REFERENCE_HDMI_INPUT3,
    NTV2_REFERENCE_HDMI_INPUT4,   NTV2_REFERENCE_INPUT1,      NTV2_REFERENCE_INPUT2,      NTV2_REFERENCE_INPUT3,
    NTV2_REFERENCE_INPUT4,        NTV2_REFERENCE_INPUT5,      NTV2_REFERENCE_INPUT6,      NTV2_REFERENCE_INPUT7,
    NTV2_REFERENCE_INPUT8};

template <typename Enum>
Enum Nth(Enum _first, int _offset) {
    return static_cast<Enum>(_first + _offset);
}

}  // namespace

NTV2ChannelSet NTV2MakeChannelSet(NTV2Channel _first, UWord _count) {
    NTV2ChannelSet channels;
    for (int offset = 0; offset < _count && _first + offset < NTV2_MAX_NUM_CHANNELS; ++offset) {
        channels.insert(Nth(_first, offset));
    }
    return channels;
}

NTV2Channel GetNTV2ChannelForIndex(ULWord _index) {
    return _index < NTV2_MAX_NUM_CHANNELS ? static_cast<NTV2Channel>(_index) : NTV2_CHANNEL1;
}

NTV2InputSource NTV2ChannelToInputSource(NTV2Channel _channel, NTV2IOKinds _kinds) {
    if (_kinds == NTV2_IOKINDS_SDI && NTV2_IS_VALID_CHANNEL(_channel)) return Nth(NTV2_INPUTSOURCE_SDI1, _channel);
    if (_kinds == NTV2_IOKINDS_HDMI && _channel < kHdmiInputs) return Nth(NTV2_INPUTSOURCE_HDMI1, _channel);
    if (_kinds == NTV2_IOKINDS_ANALOG && _channel == NTV2_CHANNEL1) return NTV2_INPUTSOURCE_ANALOG1;
    return NTV2_INPUTSOURCE_INVALID;
}

NTV2OutputDestination NTV2ChannelToOutputDestination(NTV2Channel _channel, NTV2IOKinds _kinds) {
    if (_kinds == NTV2_IOKINDS_SDI && NTV2_IS_VALID_CHANNEL(_channel))
        return Nth(NTV2_OUTPUTDESTINATION_SDI1, _channel);
    if (_kinds == NTV2_IOKINDS_HDMI && _channel == NTV2_CHANNEL1) return NTV2_OUTPUTDESTINATION_HDMI1;
    if (_kinds == NTV2_IOKINDS_ANALOG && _channel == NTV2_CHANNEL1) return NTV2_OUTPUTDESTINATION_ANALOG1;
    return NTV2_OUTPUTDESTINATION_INVALID;
}

NTV2AudioSystem NTV2ChannelToAudioSystem(NTV2Channel _channel) {
    return Nth(NTV2_AUDIOSYSTEM_1, _channel);
}

NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel _channel, bool _embeddedLtc, bool _field2) {
    if (!NTV2_IS_VALID_CHANNEL(_channel)) return NTV2_TCINDEX_INVALID;
    if (_embeddedLtc) return kLtcSlots[_channel];
    return _field2 ? Nth(NTV2_TCINDEX_SDI1_2, _channel) : kVitcSlots[_channel];
}

NTV2Channel NTV2OutputDestinationToChannel(NTV2OutputDestination _destination) {
    if (NTV2_OUTPUT_DEST_IS_SDI(_destination)) return Nth(NTV2_CHANNEL1, _destination - NTV2_OUTPUTDESTINATION_SDI1);
    return NTV2_IS_VALID_OUTPUT_DEST(_destination) ? NTV2_CHANNEL1 : NTV2_CHANNEL_INVALID;
}

NTV2Channel NTV2InputSourceToChannel(NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_SDI(_source)) return Nth(NTV2_CHANNEL1, _source - NTV2_INPUTSOURCE_SDI1);
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) return Nth(NTV2_CHANNEL1, _source - NTV2_INPUTSOURCE_HDMI1);
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) ? NTV2_CHANNEL1 : NTV2_CHANNEL_INVALID;
}

NTV2ReferenceSource NTV2InputSourceToReferenceSource(NTV2InputSource _source) {
    return NTV2_IS_VALID_INPUT_SOURCE(_source) ? kReferences[_source] : NTV2_REFERENCE_INVALID;
}

NTV2EmbeddedAudioInput NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource _source) {
    if (NTV2_INPUT_SOURCE_IS_ANALOG(_source)) return NTV2_EMBEDDED_AUDIO_INPUT_INVALID;
    return Nth(NTV2_EMBEDDED_AUDIO_INPUT_VIDEO_1, NTV2InputSourceToChannel(_source));
}

NTV2TCIndex NTV2InputSourceToTimecodeIndex(NTV2InputSource _source, bool _embeddedLtc) {
    if (NTV2_INPUT_SOURCE_IS_ANALOG(_source)) return NTV2_TCINDEX_LTC1;
    if (!NTV2_INPUT_SOURCE_IS_SDI(_source)) return NTV2_TCINDEX_INVALID;
    return NTV2ChannelToTimecodeIndex(NTV2InputSourceToChannel(_source), _embeddedLtc);
}
