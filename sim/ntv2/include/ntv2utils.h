// Facts about formats, and the ways from a channel to its connectors, audio system and timecode slots.
// Any thread may call these.
#pragma once

#include <string>

#include "ntv2publicinterface.h"

// The model's name as it begins a board's identifier.
AJAExport std::string NTV2DeviceIDToString(NTV2DeviceID _device, bool _forRetailDisplay = false);

// Level B formats of 1080 lines count as interlaced 1080, and larger ones have no standard.
AJAExport NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat _format);
AJAExport NTV2FrameRate GetNTV2FrameRateFromVideoFormat(NTV2VideoFormat _format);

// Both give the format itself when it has no such relative.
AJAExport NTV2VideoFormat GetQuarterSizedVideoFormat(NTV2VideoFormat _format);
AJAExport NTV2VideoFormat GetQuadSizedVideoFormat(NTV2VideoFormat _format, bool _squareDivision = true);

// True for all but the five interlaced formats, so also for NTV2_FORMAT_UNKNOWN.
AJAExport bool IsProgressivePicture(NTV2VideoFormat _format);
AJAExport bool IsVideoFormatA(NTV2VideoFormat _format);
AJAExport bool IsVideoFormatB(NTV2VideoFormat _format);
AJAExport bool IsRGBFormat(NTV2FrameBufferFormat _format);
// False for the planar formats.
AJAExport bool Is8BitFrameBufferFormat(NTV2FrameBufferFormat _format);

// The bytes of one frame; the write size is that rounded up to whole pages of 4096 bytes.
AJAExport ULWord GetVideoActiveSize(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat,
                                    NTV2VANCMode _vancMode = NTV2_VANCMODE_OFF);
AJAExport ULWord GetVideoWriteSize(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat,
                                   NTV2VANCMode _vancMode = NTV2_VANCMODE_OFF);

// An unknown rate counts as 29.97 in the first form and fails in the second.
AJAExport double GetFramesPerSecond(NTV2FrameRate _rate);
AJAExport bool GetFramesPerSecond(NTV2FrameRate _rate, ULWord& _numerator, ULWord& _denominator);

// Whether one board clock can drive both rates.
AJAExport bool IsMultiFormatCompatible(NTV2FrameRate _first, NTV2FrameRate _second);
AJAExport bool IsMultiFormatCompatible(NTV2VideoFormat _first, NTV2VideoFormat _second);

AJAExport double GetAudioSamplesPerSecond(NTV2AudioRate _rate);
// Fractional rates repeat a cadence of five frames. SMPTE 372 doubles the frame rate.
AJAExport ULWord GetAudioSamplesPerFrame(NTV2FrameRate _frameRate, NTV2AudioRate _audioRate, ULWord _cadenceFrame = 0,
                                         bool _smpte372 = false);

// An index of 8 or more gives channel 1.
AJAExport NTV2Channel GetNTV2ChannelForIndex(ULWord _index);
AJAExport NTV2InputSource NTV2ChannelToInputSource(NTV2Channel _channel, NTV2IOKinds _kinds = NTV2_IOKINDS_SDI);
AJAExport NTV2OutputDestination NTV2ChannelToOutputDestination(NTV2Channel _channel,
                                                               NTV2IOKinds _kinds = NTV2_IOKINDS_SDI);
AJAExport NTV2AudioSystem NTV2ChannelToAudioSystem(NTV2Channel _channel);
AJAExport NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel _channel, bool _embeddedLtc = false, bool _field2 = false);
AJAExport NTV2Channel NTV2OutputDestinationToChannel(NTV2OutputDestination _destination);
AJAExport NTV2Channel NTV2InputSourceToChannel(NTV2InputSource _source);
AJAExport NTV2ReferenceSource NTV2InputSourceToReferenceSource(NTV2InputSource _source);
// The analog input has no embedded audio.
AJAExport NTV2EmbeddedAudioInput NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource _source);
// The analog input gives LTC 1; HDMI inputs have no slot.
AJAExport NTV2TCIndex NTV2InputSourceToTimecodeIndex(NTV2InputSource _source, bool _embeddedLtc = false);

// The SMPTE numbers of the first picture line in each field.
struct AJAExport NTV2SmpteLineNumber {
    explicit NTV2SmpteLineNumber(NTV2Standard _standard = NTV2_STANDARD_INVALID);

    // NTV2_FIELD0 is the field with the top line, which for 525 lines is the second in time.
    ULWord GetFirstActiveLine(NTV2FieldID _field = NTV2_FIELD0) const;

    ULWord smpteFirstActiveLine = 0;
    ULWord smpteSecondActiveLine = 0;
    bool firstFieldTop = true;
};
