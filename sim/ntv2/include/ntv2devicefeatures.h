// What each model of board has and can do. An unknown model has nothing. Any thread may call these.
#pragma once

#include "ntv2publicinterface.h"

// Answers from the model's identifier alone, so a caller can ask before it opens any board. The
// functions fall into three groups: sizes and counts, abilities of the model, and questions that
// pair the model with a format, a source or a widget. None takes a CNTV2Card, so an answer says
// what a model can do, not how a board is set up at the moment.
AJAExport ULWord NTV2DeviceGetActiveMemorySize(NTV2DeviceID _device);
AJAExport ULWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID _device);
AJAExport ULWord NTV2DeviceGetHDMIVersion(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumFrameStores(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumVideoInputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumHDMIVideoInputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumAnalogVideoInputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumAnalogVideoOutputs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumAudioSystems(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumCSCs(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumMixers(NTV2DeviceID _device);
AJAExport UWord NTV2DeviceGetNumLTCOutputs(NTV2DeviceID _device);

AJAExport bool NTV2DeviceCanDoMultiFormat(NTV2DeviceID _device);
// Where this is true, a connector's direction is set with CNTV2Card::SetSDITransmitEnable, and one
// connector may count both as an input and as an output. Do not add the two counts to get the
// number of sockets.
AJAExport bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID _device);
AJAExport bool NTV2DeviceHasSDIRelays(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo3GLevelConversion(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDoRGBLevelAConversion(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo12GSDI(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo12gRouting(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo4KVideo(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo8KVideo(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDo425Mux(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDoAudio96K(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDoStackedAudio(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDoCustomAnc(NTV2DeviceID _device);
AJAExport bool NTV2DeviceCanDoFrameStore1Display(NTV2DeviceID _device);
// Goes with CNTV2Config2110, which holds the network settings of such a board.
AJAExport bool NTV2DeviceCanDo2110(NTV2DeviceID _device);

// Ask about the very format: a general ability such as 4K video does not promise each format of
// that size.
AJAExport bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID _device, NTV2VideoFormat _format);
AJAExport bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID _device, NTV2FrameBufferFormat _format);
AJAExport bool NTV2DeviceCanDoInputSource(NTV2DeviceID _device, NTV2InputSource _source);
AJAExport bool NTV2DeviceCanDoWidget(NTV2DeviceID _device, NTV2WidgetID _widget);
