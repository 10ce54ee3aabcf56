// All settings of one simulated board, with their values at power-on. A plain value: Rig::State gives a copy.
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "ajatypes.h"
#include "ntv2enums.h"
#include "ntv2publicinterface.h"

namespace ntv2sim {

constexpr int kMaxChannels = 8;
constexpr int kMaxMixers = 4;

struct FrameStoreState {
    bool enabled = false;
    bool capturing = false;
    // The board keeps a 4K or 8K format as that of its 1080-line part; the quad modes enlarge it (Rig::VideoFormat).
    NTV2VideoFormat baseFormat = NTV2_FORMAT_1080i_5994;
    NTV2FrameBufferFormat pixelFormat = NTV2_FBF_10BIT_YCBCR;
    NTV2VANCMode vancMode = NTV2_VANCMODE_OFF;
    NTV2VANCDataShiftMode vancShift = NTV2_VANCDATA_NORMAL;
    bool squares = false;
    bool interleave = false;
    bool quadQuad = false;
    bool inputInterrupt = true;
    // The frames that the store writes its input into and shows on its output, as the host last set them. A running
    // ring moves them at each interrupt and a stop leaves them on its last frame, which the SDK's getters read.
    ULWord inputFrame = 0;
    ULWord outputFrame = 0;

    bool operator==(const FrameStoreState&) const = default;
};

struct SdiState {
    bool transmit = false;  // counts only on a bidirectional connector
    NTV2Standard standard = NTV2_STANDARD_1080;
    bool levelBToA = false;
    bool levelAToB = false;
    bool rgbLevelA = false;
    bool out3G = false;
    bool out3Gb = false;
    bool out6G = false;
    bool out12G = false;
    int horizontalOffset = 0;
    int verticalOffset = 0;
    NTV2AudioSystem audioSystem = NTV2_AUDIOSYSTEM_1;
    NTV2AudioSystem stream2AudioSystem = NTV2_AUDIOSYSTEM_1;
    bool embedAudio = true;

    bool operator==(const SdiState&) const = default;
};

struct HdmiOutputState {
    NTV2Standard standard = NTV2_STANDARD_1080;
    NTV2FrameRate rate = NTV2_FRAMERATE_2997;
    NTV2LHIHDMIColorSpace colorSpace = NTV2_LHIHDMIColorSpaceYCbCr;
    NTV2HDMIV2Mode mode = NTV2_HDMI_V2_HDSD_BIDIRECTIONAL;
    NTV2HDMIAudioChannels audioChannels = NTV2_HDMIAudio2Channels;
    NTV2AudioSystem audioSystem = NTV2_AUDIOSYSTEM_1;

    bool operator==(const HdmiOutputState&) const = default;
};

struct AudioSystemState {
    int channels = 8;
    NTV2AudioRate rate = NTV2_AUDIO_48K;
    NTV2AudioBufferSize bufferSize = NTV2_AUDIO_BUFFER_STANDARD;
    NTV2AudioLoopBack loopBack = NTV2_AUDIO_LOOPBACK_OFF;
    NTV2AudioSource source = NTV2_AUDIO_EMBEDDED;
    NTV2EmbeddedAudioInput input = NTV2_EMBEDDED_AUDIO_INPUT_VIDEO_1;

    bool operator==(const AudioSystemState&) const = default;
};

struct MixerState {
    NTV2MixerKeyerInputControl foreground = NTV2MIXERINPUTCONTROL_FULLRASTER;
    NTV2MixerKeyerInputControl background = NTV2MIXERINPUTCONTROL_FULLRASTER;
    NTV2MixerKeyerMode mode = NTV2MIXERMODE_FOREGROUND_ON;
    ULWord coefficient = 0;  // 0x10000 is all foreground

    bool operator==(const MixerState&) const = default;
};

struct RelayState {
    bool watchdog = false;
    NTV2RelayState manual = NTV2_THROUGH_DEVICE;

    bool operator==(const RelayState&) const = default;
};

struct BoardState {
    bool ready = true;
    bool interruptsStopped = false;
    ULWord streamApplication = 0;  // 0 while nobody owns the board
    int32_t streamProcess = 0;
    NTV2EveryFrameTaskMode taskMode = NTV2_STANDARD_TASKS;
    bool multiFormat = false;
    bool quadQuadSquares = false;
    bool downConverterRgb = false;
    NTV2ReferenceSource reference = NTV2_REFERENCE_FREERUN;
    bool framePulseReference = false;
    bool ltcOnReference = false;  // LTC comes in on the reference connector
    ULWord watchdogTimeout = 0;
    std::array<RelayState, 2> relays;
    std::array<FrameStoreState, kMaxChannels> channels;
    std::array<SdiState, kMaxChannels> sdi;
    HdmiOutputState hdmi;
    std::array<AudioSystemState, kMaxChannels> audio;
    std::array<MixerState, kMaxMixers> mixers;
    std::map<NTV2InputCrosspointID, NTV2OutputCrosspointID> routes;
    std::map<ULWord, ULWord> registers;  // those that were written by number; the others read as 0

    bool operator==(const BoardState&) const = default;
};

// A board of _model as it powers on: the values above, but for the audio buffers of a board with stacked audio,
// which are fixed at 4 MB.
AJAExport BoardState PowerOnState(NTV2DeviceID _model);

// The state as a host leaves it: without what AJA's driver sets on its own from the routes, in every task mode but
// disabled (each SDI output's standard, 3G and level B modes, and with 12G routing its 6G and 12G modes; the HDMI
// output's standard, rate and colour space). An output whose route is taken away keeps what was set for it last,
// which a host cannot put back and which sends nothing.
inline BoardState WithoutDerived(BoardState _state, bool _routes12G) {
    const BoardState initial;
    for (size_t index = 0; index < _state.sdi.size(); ++index) {
        SdiState& sdi = _state.sdi[index];
        sdi.standard = initial.sdi[index].standard;
        sdi.out3G = initial.sdi[index].out3G;
        sdi.out3Gb = initial.sdi[index].out3Gb;
        if (_routes12G) {
            sdi.out6G = initial.sdi[index].out6G;
            sdi.out12G = initial.sdi[index].out12G;
        }
    }
    _state.hdmi.standard = initial.hdmi.standard;
    _state.hdmi.rate = initial.hdmi.rate;
    _state.hdmi.colorSpace = initial.hdmi.colorSpace;
    return _state;
}

// What one channel's AutoCirculate engine is doing.
struct ChannelStatus {
    NTV2AutoCirculateState state = NTV2_AUTOCIRCULATE_DISABLED;
    bool input = false;
    int startFrame = 0;
    int endFrame = 0;
    NTV2AudioSystem audioSystem = NTV2_AUDIOSYSTEM_INVALID;
    ULWord options = 0;
    ULWord level = 0;
    ULWord processed = 0;
    ULWord dropped = 0;
    uint64_t transfers = 0;  // these three count on over restarts
    uint64_t starts = 0;
    uint64_t audioSamples = 0;  // of each channel, that the host gave an output
};

}  // namespace ntv2sim
