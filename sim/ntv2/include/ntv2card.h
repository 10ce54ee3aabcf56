// One simulated board, as AJA's SDK presents it. Any thread may call it, but not while another opens or closes it.
// What a test needs beyond these calls is in ntv2sim/rig.h.
#pragma once

#include <memory>

#include "ajatypes.h"
#include "ntv2devicefeatures.h"
#include "ntv2enums.h"
#include "ntv2formatdescriptor.h"
#include "ntv2publicinterface.h"
#include "ntv2signalrouter.h"
#include "ntv2utils.h"

namespace ntv2sim {
// Forward declarations are enough here, as this header only befriends the one and points to the
// other. Whatever looks inside a Handle must include its full definition.
class Call;
struct Handle;
}  // namespace ntv2sim

// The object holds nothing but m_handle, so all that these calls set lives behind it. Nearly all
// calls answer true or false for success and hand results back through reference parameters, so
// look at the answer before using the result. GetInputVideoFormat, GetReferenceVideoFormat, IsOpen
// and GetIndexNumber return their result directly.
class AJAExport CNTV2Card {
public:
    // A constructor has no return value, so after the one that takes an index, IsOpen tells
    // whether there is a board behind the object.
    CNTV2Card();
    explicit CNTV2Card(UWord _deviceIndex);
    // m_handle has a single owner, so the card cannot be copied. With the copies deleted and no
    // move declared, it cannot be moved either; pass it by reference, as CNTV2MBController does.
    CNTV2Card(const CNTV2Card&) = delete;
    CNTV2Card& operator=(const CNTV2Card&) = delete;
    // Virtual, so that deleting a derived card through this type runs the whole chain. The body
    // must stand where Handle is a complete type, since destroying m_handle deletes one; a default
    // written in this header would not compile for callers.
    virtual ~CNTV2Card();

    // The board as a whole.
    bool Open(UWord _deviceIndex);
    bool Close();
    bool IsOpen() const;
    UWord GetIndexNumber() const;
    bool IsDeviceReady(bool _checkValid = false);
    // Release takes the same pair of application and process, so a caller must keep both for as
    // long as it holds the board.
    bool AcquireStreamForApplication(ULWord _application, int32_t _processId);
    bool ReleaseStreamForApplication(ULWord _application, int32_t _processId);
    bool GetEveryFrameServices(NTV2EveryFrameTaskMode& _mode);
    // The mode chosen here also bears on SetVideoFormat, which touches the timing offsets in OEM
    // mode.
    bool SetEveryFrameServices(NTV2EveryFrameTaskMode _mode);
    bool GetMultiFormatMode(bool& _enabled);
    bool SetMultiFormatMode(bool _enable);
    bool GetReference(NTV2ReferenceSource& _source);
    bool SetReference(NTV2ReferenceSource _source, bool _keepFramePulseSelect = false);
    // The defaults select all 32 bits and shift by none, so a call that leaves them out deals in
    // the whole register.
    bool ReadRegister(ULWord _number, ULWord& _value, ULWord _mask = 0xFFFFFFFF, ULWord _shift = 0);
    bool WriteRegister(ULWord _number, ULWord _value, ULWord _mask = 0xFFFFFFFF, ULWord _shift = 0);

    // Bypass relays: pair 0 is SDI 1 and 2, pair 1 is SDI 3 and 4. The time-out counts in 8 ns.
    bool GetSDIRelayManualControl(NTV2RelayState& _state, UWord _pair);
    bool GetSDIWatchdogEnable(bool& _enabled, UWord _pair);
    bool SetSDIWatchdogEnable(bool _enable, UWord _pair);
    bool GetSDIWatchdogStatus(NTV2RelayState& _state);
    bool GetSDIWatchdogTimeout(ULWord& _timeout);
    // In units of 8 ns, 1 ms is 125,000 and one second is 125,000,000. The largest 32-bit value
    // comes to about 34.4 s, so a longer time cannot be expressed; convert in 64 bits before
    // narrowing.
    bool SetSDIWatchdogTimeout(ULWord _timeout);
    // Status, time-out and kick name no pair: only the enable and the manual control are kept for
    // each pair.
    bool KickSDIWatchdog();

    // Frame stores. In OEM task mode, setting a video format puts the output's timing offsets back to 0.
    bool IsChannelEnabled(NTV2Channel _channel, bool& _enabled);
    bool EnableChannel(NTV2Channel _channel);
    bool EnableChannels(const NTV2ChannelSet& _channels, bool _disableOthers = false);
    bool DisableChannel(NTV2Channel _channel);
    // Which way the frame store faces. An AutoCirculate Init turns it too.
    bool GetMode(NTV2Channel _channel, NTV2Mode& _mode);
    // The frame that an idle frame store captures into or plays; a ring moves it while it runs.
    bool SetInputFrame(NTV2Channel _channel, ULWord _frame);
    bool GetInputFrame(NTV2Channel _channel, ULWord& _frame);
    bool SetOutputFrame(NTV2Channel _channel, ULWord _frame);
    bool GetOutputFrame(NTV2Channel _channel, ULWord& _frame);
    bool SetMode(NTV2Channel _channel, NTV2Mode _mode, bool _isRetail = true);
    bool GetVideoFormat(NTV2VideoFormat& _format, NTV2Channel _channel = NTV2_CHANNEL1);
    // The format comes first and the channel last, so a call with the format alone sets channel 1.
    // A channel passed second would turn quietly into a bool, be taken for _isRetail and leave
    // channel 1 as the target, so spell out the flags when naming a channel.
    bool SetVideoFormat(NTV2VideoFormat _format, bool _isRetail = false, bool _keepVancSettings = false,
                        NTV2Channel _channel = NTV2_CHANNEL1);
    // Here the channels come first, which tells the overloads apart. There is no parameter for
    // keeping the VANC settings; a caller who needs that must go channel by channel.
    bool SetVideoFormat(const NTV2ChannelSet& _channels, NTV2VideoFormat _format, bool _isRetail = false);
    bool GetStandard(NTV2Standard& _standard, NTV2Channel _channel = NTV2_CHANNEL1);
    bool GetFrameBufferFormat(NTV2Channel _channel, NTV2FrameBufferFormat& _format);
    // The last three describe how the pixels are to be read. Left out, they mean SDR, Rec. 709 and
    // YCbCr, so HDR content needs them stated.
    bool SetFrameBufferFormat(NTV2Channel _channel, NTV2FrameBufferFormat _format, bool _isRetail = false,
                              NTV2HDRXferChars _transfer = NTV2_VPID_TC_SDR_TV,
                              NTV2HDRColorimetry _colorimetry = NTV2_VPID_Color_Rec709,
                              NTV2HDRLuminance _luminance = NTV2_VPID_Luminance_YCbCr);
    bool SetFrameBufferFormat(const NTV2ChannelSet& _channels, NTV2FrameBufferFormat _format, bool _isRetail = false,
                              NTV2HDRXferChars _transfer = NTV2_VPID_TC_SDR_TV,
                              NTV2HDRColorimetry _colorimetry = NTV2_VPID_Color_Rec709,
                              NTV2HDRLuminance _luminance = NTV2_VPID_Luminance_YCbCr);
    bool GetVANCMode(NTV2VANCMode& _mode, NTV2Channel _channel = NTV2_CHANNEL1);
    bool SetVANCMode(NTV2VANCMode _mode, NTV2Channel _channel = NTV2_CHANNEL1);
    // Says with two flags what SetVANCMode says with one value: enabled alone is the tall raster,
    // enabled and taller the taller one.
    bool SetEnableVANCData(bool _enable, bool _taller = false, NTV2Channel _channel = NTV2_CHANNEL1);
    bool SetVANCShiftMode(NTV2Channel _channel, NTV2VANCDataShiftMode _mode);
    bool GetVANCShiftMode(NTV2Channel _channel, NTV2VANCDataShiftMode& _mode);
    bool Set4kSquaresEnable(bool _enable, NTV2Channel _channel);
    bool Get4kSquaresEnable(bool& _enabled, NTV2Channel _channel);
    bool SetTsiFrameEnable(bool _enable, NTV2Channel _channel);
    bool GetTsiFrameEnable(bool& _enabled, NTV2Channel _channel);
    bool SetQuadQuadFrameEnable(bool _enable, NTV2Channel _channel = NTV2_CHANNEL1);
    bool GetQuadQuadFrameEnable(bool& _enabled, NTV2Channel _channel = NTV2_CHANNEL1);
    bool SetQuadQuadSquaresEnable(bool _enable, NTV2Channel _channel = NTV2_CHANNEL1);
    bool GetQuadQuadSquaresEnable(bool& _enabled, NTV2Channel _channel = NTV2_CHANNEL1);
    // Both results are 64 bits wide and so can pass the 4 GiB at which a ULWord ends; do not
    // narrow them.
    bool GetDeviceFrameInfo(UWord _frame, NTV2Channel _channel, uint64_t& _address, uint64_t& _length);

    // Crosspoints, and the widgets between frame stores and connectors.
    bool Connect(NTV2InputCrosspointID _input, NTV2OutputCrosspointID _output, bool _validate = false);
    // The input alone identifies the connection, because it has no more than one source.
    bool Disconnect(NTV2InputCrosspointID _input);
    bool GetConnectedOutput(NTV2InputCrosspointID _input, NTV2OutputCrosspointID& _output);
    bool ClearRouting();
    bool GetConnections(NTV2XptConnections& _connections);
    bool SetMixerFGInputControl(UWord _mixer, NTV2MixerKeyerInputControl _control);
    bool SetMixerBGInputControl(UWord _mixer, NTV2MixerKeyerInputControl _control);
    bool SetMixerMode(UWord _mixer, NTV2MixerKeyerMode _mode);
    bool SetMixerCoefficient(UWord _mixer, ULWord _coefficient);
    bool GetMixerFGInputControl(UWord _mixer, NTV2MixerKeyerInputControl& _control);
    bool GetMixerBGInputControl(UWord _mixer, NTV2MixerKeyerInputControl& _control);
    bool GetMixerMode(UWord _mixer, NTV2MixerKeyerMode& _mode);
    bool GetMixerCoefficient(UWord _mixer, ULWord& _coefficient);
    bool Enable4KDCRGBMode(bool _enable);

    // Connectors.
    NTV2VideoFormat GetInputVideoFormat(NTV2InputSource _source = NTV2_INPUTSOURCE_SDI1, bool _isProgressive = false);
    NTV2VideoFormat GetReferenceVideoFormat();
    bool GetSDITransmitEnable(NTV2Channel _connector, bool& _enabled);
    bool GetSDIInput3GbPresent(bool& _present, NTV2Channel _input);
    // Decides the direction of a connector that can both send and receive; see
    // NTV2DeviceHasBiDirectionalSDI.
    bool SetSDITransmitEnable(NTV2Channel _connector, bool _enable);
    // Connectors are numbered from 0 where a UWord is taken and named by NTV2Channel elsewhere.
    // Both count alike: output 0 is NTV2_CHANNEL1, the connector SDI 1.
    bool SetSDIOutputStandard(UWord _output, NTV2Standard _standard);
    bool GetSDIOutputStandard(UWord _output, NTV2Standard& _standard);
    bool SetSDIOut6GEnable(NTV2Channel _output, bool _enable);
    bool SetSDIOut12GEnable(NTV2Channel _output, bool _enable);
    bool GetSDIOut6GEnable(NTV2Channel _output, bool& _enabled);
    bool GetSDIOut12GEnable(NTV2Channel _output, bool& _enabled);
    bool SetSDIInLevelBtoLevelAConversion(UWord _input, bool _enable);
    bool GetSDIInLevelBtoLevelAConversion(UWord _input, bool& _enabled);
    bool SetSDIOutLevelAtoLevelBConversion(UWord _output, bool _enable);
    bool GetSDIOutLevelAtoLevelBConversion(UWord _output, bool& _enabled);
    bool SetSDIOutRGBLevelAConversion(UWord _output, bool _enable);
    bool SetSDIOutRGBLevelAConversion(const NTV2ChannelSet& _outputs, bool _enable);
    bool GetSDIOutRGBLevelAConversion(UWord _output, bool& _enabled);
    // Set the offsets after the video format, since a later SetVideoFormat in OEM task mode would
    // undo them. They are signed, so the picture can be shifted either way.
    bool SetVideoHOffset(int _offset, UWord _output = 0);
    bool SetVideoVOffset(int _offset, UWord _output = 0);
    bool GetVideoHOffset(int& _offset, UWord _output = 0);
    bool GetVideoVOffset(int& _offset, UWord _output = 0);
    bool GetHDMIInputColor(NTV2LHIHDMIColorSpace& _colorSpace, NTV2Channel _input = NTV2_CHANNEL1);
    bool SetHDMIOutVideoStandard(NTV2Standard _standard);
    bool SetHDMIOutVideoFPS(NTV2FrameRate _rate);
    bool SetLHIHDMIOutColorSpace(NTV2LHIHDMIColorSpace _colorSpace);
    bool GetHDMIOutVideoStandard(NTV2Standard& _standard);
    bool GetHDMIOutVideoFPS(NTV2FrameRate& _rate);
    bool GetLHIHDMIOutColorSpace(NTV2LHIHDMIColorSpace& _colorSpace);
    bool SetHDMIV2Mode(NTV2HDMIV2Mode _mode);
    bool GetHDMIV2Mode(NTV2HDMIV2Mode& _mode);

    // Audio. A system has 6, 8 or 16 channels; any other count is refused.
    bool GetNumberAudioChannels(ULWord& _count, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool SetNumberAudioChannels(ULWord _count, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool GetAudioRate(NTV2AudioRate& _rate, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool SetAudioRate(NTV2AudioRate _rate, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool SetAudioBufferSize(NTV2AudioBufferSize _size, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool GetAudioBufferSize(NTV2AudioBufferSize& _size, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool SetAudioLoopBack(NTV2AudioLoopBack _mode, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool GetAudioLoopBack(NTV2AudioLoopBack& _mode, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool SetAudioSystemInputSource(NTV2AudioSystem _system, NTV2AudioSource _source, NTV2EmbeddedAudioInput _input);
    // The embedded input is told only for an embedded source, and is NTV2_EMBEDDED_AUDIO_INPUT_INVALID for others.
    bool GetAudioSystemInputSource(NTV2AudioSystem _system, NTV2AudioSource& _source, NTV2EmbeddedAudioInput& _input);
    bool SetSDIOutputAudioSystem(NTV2Channel _output, NTV2AudioSystem _system);
    // The second data stream exists on a 3G level B link, which carries two streams; each can take
    // its sound from a different audio system.
    bool SetSDIOutputDS2AudioSystem(NTV2Channel _output, NTV2AudioSystem _system);
    bool GetSDIOutputAudioSystem(NTV2Channel _output, NTV2AudioSystem& _system);
    bool GetSDIOutputDS2AudioSystem(NTV2Channel _output, NTV2AudioSystem& _system);
    bool SetSDIOutputAudioEnabled(NTV2Channel _output, const bool& _enable);
    bool SetHDMIOutAudioChannels(NTV2HDMIAudioChannels _channels);
    bool GetSDIOutputAudioEnabled(NTV2Channel _output, bool& _enabled);
    bool GetHDMIOutAudioChannels(NTV2HDMIAudioChannels& _channels);
    bool SetHDMIOutAudioSource8Channel(NTV2AudioChannelOctet _channels, NTV2AudioSystem _system = NTV2_AUDIOSYSTEM_1);
    bool GetHDMIOutAudioSource8Channel(NTV2AudioChannelOctet& _channels, NTV2AudioSystem& _system);

    // Vertical interrupts, one per frame. A wait gives up after 50 ms, and always does without a subscription.
    bool EnableInputInterrupt(NTV2Channel _channel = NTV2_CHANNEL1);
    bool DisableInputInterrupt(NTV2Channel _channel = NTV2_CHANNEL1);
    // Subscribe before the first wait, or the wait can only run out its time.
    bool SubscribeInputVerticalEvent(NTV2Channel _channel = NTV2_CHANNEL1);
    bool UnsubscribeInputVerticalEvent(NTV2Channel _channel = NTV2_CHANNEL1);
    bool SubscribeOutputVerticalEvent(NTV2Channel _channel);
    bool UnsubscribeOutputVerticalEvent(NTV2Channel _channel);
    // At 23.98 frames a second interrupts come about 41.7 ms apart, so 50 ms spans at least one.
    // False therefore points to a missing subscription or a channel that is not running, not to a
    // slow format.
    bool WaitForInputVerticalInterrupt(NTV2Channel _channel = NTV2_CHANNEL1, UWord _count = 1);
    bool WaitForOutputVerticalInterrupt(NTV2Channel _channel = NTV2_CHANNEL1, UWord _count = 1);
    // The field that the output is sending now, as its status register shows it.
    bool GetOutputFieldID(NTV2Channel _channel, NTV2FieldID& _field);

    // AutoCirculate. With both frame numbers 0 the board finds _frameCount free frames.
    bool AutoCirculateInitForInput(NTV2Channel _channel, UWord _frameCount = 7,
                                   NTV2AudioSystem _audioSystem = NTV2_AUDIOSYSTEM_INVALID, ULWord _options = 0,
                                   UByte _channelCount = 1, UWord _startFrame = 0, UWord _endFrame = 0);
    bool AutoCirculateInitForOutput(NTV2Channel _channel, UWord _frameCount = 7,
                                    NTV2AudioSystem _audioSystem = NTV2_AUDIOSYSTEM_INVALID, ULWord _options = 0,
                                    UByte _channelCount = 1, UWord _startFrame = 0, UWord _endFrame = 0);
    // A start time of 0 means at once.
    bool AutoCirculateStart(NTV2Channel _channel, ULWord64 _startTime = 0);
    bool AutoCirculateStop(NTV2Channel _channel, bool _abort = false);
    bool AutoCirculateGetStatus(NTV2Channel _channel, AUTOCIRCULATE_STATUS& _status);
    // Not const, because the transfer also carries results back to the caller.
    bool AutoCirculateTransfer(NTV2Channel _channel, AUTOCIRCULATE_TRANSFER& _transfer);
    // Where an Init with both frame numbers 0 would put a ring of _frameCount on _frameStore now.
    bool FindUnallocatedFrames(UWord _frameCount, LWord& _startFrame, LWord& _endFrame, NTV2Channel _frameStore);
    // _bytes counts bytes although the buffer is of 32-bit words. A 1920 x 1080 frame in 8-bit
    // YCbCr has 1920 * 1080 * 2 = 4,147,200 bytes, which is 1,036,800 words; passing the word
    // count would write a quarter of the picture.
    bool DMAWriteFrame(ULWord _frame, const ULWord* _buffer, ULWord _bytes, NTV2Channel _channel);

private:
    // Gives Call access to m_handle, which has no public accessor.
    friend class ntv2sim::Call;

    std::unique_ptr<ntv2sim::Handle> m_handle;
};
