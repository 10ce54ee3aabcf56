#include "ntv2devicefeatures.h"

#include "ntv2sim/model.h"
#include "ntv2utils.h"

using ntv2sim::ModelOf;

std::string NTV2DeviceIDToString(NTV2DeviceID _device, bool _forRetailDisplay) {
    const auto model = ModelOf(_device);
    return _forRetailDisplay ? model->retailName : model->name;
}

ULWord NTV2DeviceGetActiveMemorySize(NTV2DeviceID _device) {
    return ModelOf(_device)->memoryBytes;
}

ULWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID _device) {
    return ModelOf(_device)->videoChannels;
}

UWord NTV2DeviceGetNumFrameStores(NTV2DeviceID _device) {
    return ModelOf(_device)->frameStores;
}

UWord NTV2DeviceGetNumVideoInputs(NTV2DeviceID _device) {
    return ModelOf(_device)->sdiInputs;
}

UWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID _device) {
    return ModelOf(_device)->sdiOutputs;
}

UWord NTV2DeviceGetNumHDMIVideoInputs(NTV2DeviceID _device) {
    return ModelOf(_device)->hdmiInputs;
}

UWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID _device) {
    return ModelOf(_device)->hdmiOutputs;
}

ULWord NTV2DeviceGetHDMIVersion(NTV2DeviceID _device) {
    return ModelOf(_device)->hdmiVersion;
}

UWord NTV2DeviceGetNumAnalogVideoInputs(NTV2DeviceID _device) {
    return ModelOf(_device)->analogInputs;
}

UWord NTV2DeviceGetNumAnalogVideoOutputs(NTV2DeviceID _device) {
    return ModelOf(_device)->analogOutputs;
}

UWord NTV2DeviceGetNumAudioSystems(NTV2DeviceID _device) {
    return ModelOf(_device)->audioSystems;
}

UWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID _device) {
    return ModelOf(_device)->audioChannels;
}

UWord NTV2DeviceGetNumCSCs(NTV2DeviceID _device) {
    return ModelOf(_device)->converters;
}

UWord NTV2DeviceGetNumMixers(NTV2DeviceID _device) {
    return ModelOf(_device)->mixers;
}

UWord NTV2DeviceGetNumLTCOutputs(NTV2DeviceID _device) {
    return ModelOf(_device)->ltcOutputs;
}

bool NTV2DeviceCanDoMultiFormat(NTV2DeviceID _device) {
    return ModelOf(_device)->multiFormat;
}

bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID _device) {
    return ModelOf(_device)->bidirectionalSdi;
}

bool NTV2DeviceHasSDIRelays(NTV2DeviceID _device) {
    return ModelOf(_device)->sdiRelays;
}

bool NTV2DeviceCanDo3GLevelConversion(NTV2DeviceID _device) {
    return ModelOf(_device)->levelConversion;
}

bool NTV2DeviceCanDoRGBLevelAConversion(NTV2DeviceID _device) {
    return ModelOf(_device)->rgbLevelAConversion;
}

bool NTV2DeviceCanDo12GSDI(NTV2DeviceID _device) {
    return ModelOf(_device)->sdi12G;
}

bool NTV2DeviceCanDo12gRouting(NTV2DeviceID _device) {
    return ModelOf(_device)->routing12G;
}

bool NTV2DeviceCanDo4KVideo(NTV2DeviceID _device) {
    return ModelOf(_device)->video4K;
}

bool NTV2DeviceCanDo8KVideo(NTV2DeviceID _device) {
    return ModelOf(_device)->video8K;
}

bool NTV2DeviceCanDo425Mux(NTV2DeviceID _device) {
    return ModelOf(_device)->multiplexers;
}

bool NTV2DeviceCanDoAudio96K(NTV2DeviceID _device) {
    return ModelOf(_device)->audio96K;
}

bool NTV2DeviceCanDoStackedAudio(NTV2DeviceID _device) {
    return ModelOf(_device)->stackedAudio;
}

bool NTV2DeviceCanDoCustomAnc(NTV2DeviceID _device) {
    return ModelOf(_device)->customAnc;
}

bool NTV2DeviceCanDoFrameStore1Display(NTV2DeviceID _device) {
    return ModelOf(_device)->frameStore1Plays;
}

bool NTV2DeviceCanDo2110(NTV2DeviceID _device) {
    return ModelOf(_device)->smpte2110;
}

bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID _device, NTV2VideoFormat _format) {
    return ModelOf(_device)->videoFormats.contains(_format);
}

bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID _device, NTV2FrameBufferFormat _format) {
    return ModelOf(_device)->pixelFormats.contains(_format);
}

bool NTV2DeviceCanDoWidget(NTV2DeviceID _device, NTV2WidgetID _widget) {
    return ModelOf(_device)->widgets.contains(_widget);
}

bool NTV2DeviceCanDoInputSource(NTV2DeviceID _device, NTV2InputSource _source) {
    const auto model = ModelOf(_device);
    const int connector = NTV2InputSourceToChannel(_source);
    if (NTV2_INPUT_SOURCE_IS_SDI(_source)) return connector < model->sdiInputs;
    if (NTV2_INPUT_SOURCE_IS_HDMI(_source)) return connector < model->hdmiInputs;
    return NTV2_INPUT_SOURCE_IS_ANALOG(_source) && model->analogInputs > 0;
}
