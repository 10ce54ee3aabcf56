// The part of the signal flow that travels beside the picture: audio, timecode and ancillary packets.
#include "boards/signal_flow.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

// Indexed by the zero-based number of an SDI output.
constexpr std::array kTimecodeRegisters = {
    kRegRP188InOut1DBB, kRegRP188InOut2DBB, kRegRP188InOut3DBB, kRegRP188InOut4DBB,
    kRegRP188InOut5DBB, kRegRP188InOut6DBB, kRegRP188InOut7DBB, kRegRP188InOut8DBB,
};
// With the bypass bit an output takes its timecode from SDI input 1, or with the other bit too from input 2.
constexpr ULWord kTimecodeBypass = 1U << 23U;
constexpr ULWord kTimecodeBypassFromInput2 = 1U << 22U;

// The places of one SDI connector in an array of timecodes, from its zero-based number. Captured
// fills a frame through it and TimecodesOf reads the output timecodes through it, so both sides
// agree on the layout.
struct Slots {
    explicit Slots(int _sdi)
        : vitc(NTV2ChannelToTimecodeIndex(ChannelAt(_sdi))),
          ltc(NTV2ChannelToTimecodeIndex(ChannelAt(_sdi), true)),
          vitcField2(NTV2ChannelToTimecodeIndex(ChannelAt(_sdi), false, true)) {}

    NTV2TCIndex vitc;
    NTV2TCIndex ltc;
    NTV2TCIndex vitcField2;
};

// Null when the origin is not a generator, which sends the callers on to look for a board's
// output.
const Frame* GeneratedBy(const Origin& _origin, Time _now) {
    const auto* generator = std::get_if<RunningGenerator*>(&_origin);
    return generator != nullptr ? &(*generator)->At(_now) : nullptr;
}

// Null for HDMI and analog outputs as well as for generators, so timecode and packets leave a
// board over SDI alone. The pointer leads into _origin and lasts no longer than it does.
const Connector* SdiOutputOf(const Origin& _origin) {
    const auto* output = std::get_if<Connector>(&_origin);
    return output != nullptr && output->kind == Connector::Kind::Sdi ? output : nullptr;
}

// Leaves channels out, or adds silent ones.
Audio WithChannels(Audio _audio, int _channels) {
    if (_audio.channels == _channels) return _audio;
    // The source's channel count divides here, so it must not be 0. Fitted tests for that before
    // it calls.
    const size_t count = _audio.samples.size() / _audio.channels;
    Audio result{_channels, _audio.rate, std::vector<int32_t>(count * _channels)};
    for (size_t i = 0; i < count; ++i) {
        // Samples are interleaved, one group of channels after another. From 16 channels to 2, the
        // first two of each group are kept; from 2 to 8, two are copied and the other six stay at
        // the zeros the vector was made with.
        std::copy_n(&_audio.samples[i * _audio.channels], std::min(_audio.channels, _channels),
                    &result.samples[i * _channels]);
    }
    return result;
}

// The audio system whose playback an output of the board carries.
std::optional<NTV2AudioSystem> SystemOnAir(const Board& _board, const Connector& _output) {
    // An SDI output is silent when embedding is off. The analog output always carries system 1,
    // and HDMI the system set in its state.
    switch (_output.kind) {
    case Connector::Kind::Sdi: {
        const SdiState& sdi = _board.state.sdi[_output.index];
        return sdi.embedAudio ? std::optional(sdi.audioSystem) : std::nullopt;
    }
    case Connector::Kind::Analog: return NTV2_AUDIOSYSTEM_1;
    default: return _board.state.hdmi.audioSystem;
    }
}

// The system counts its inputs from 0 and the connector helpers from 1. A source without a
// connector gives nothing, which Heard turns into silence.
std::optional<Connector> InputOf(const AudioSystemState& _system, int _board) {
    switch (_system.source) {
    case NTV2_AUDIO_EMBEDDED: return Sdi(_system.input + 1, _board);
    case NTV2_AUDIO_HDMI: return Hdmi(_system.input + 1, _board);
    case NTV2_AUDIO_ANALOG: return Analog(_board);
    default: return std::nullopt;
    }
}

}  // namespace

// The picture decides: without one nothing leaves, whatever sound or packets there may be. The
// sound, timecodes and packets are then looked up from the same origin as the picture, and the
// sound gets the picture's format because that sets the length of a frame.
std::optional<Frame> SignalFlow::Leaving(Connector _output) {
    const Origin origin = m_studio.Behind(_output);
    const Signal signal = VideoOf(origin);
    if (!signal) return std::nullopt;
    return Frame{.format = signal->format,
                 .picture = signal->picture,
                 .audio = AudioOf(origin, signal->format),
                 .timecodes = TimecodesOf(origin),
                 .ancillary = AncillaryOf(origin),
                 .fresh = signal->fresh};
}

RingFrame SignalFlow::Captured(const Board& _board, int _channel) {
    const Circulation& ring = _board.channels[_channel].inputRing;
    RingFrame frame;
    frame.picture = CapturedPicture(_board, _channel);
    // A ring without a valid audio system records no sound, and the frame's audio stays empty
    // instead of being filled with silence.
    if (const NTV2AudioSystem system = ring.Status().audioSystem; NTV2_IS_VALID_AUDIO_SYSTEM(system)) {
        frame.audio = Heard(_board, system, _board.Format(_channel));
    }
    // Packets come from the SDI input with the channel's own number, however the channel's picture
    // is routed.
    if (ring.HasOption(AUTOCIRCULATE_WITH_ANC)) frame.ancillary = AncillaryOf(Locked(Sdi(_channel + 1, _board.index)));
    // Every channel gets the timecodes of all inputs, each in its connector's slots.
    for (int sdi = 0; sdi < kMaxChannels && ring.HasOption(AUTOCIRCULATE_WITH_RP188 | AUTOCIRCULATE_WITH_LTC); ++sdi) {
        // The option is tested in the loop's condition, so without it this is never reached and
        // the timecode slots stay as the frame was made. An input without a usable picture gives
        // empty timecodes.
        const Timecodes timecodes = TimecodesOf(Locked(Sdi(sdi + 1, _board.index)));
        const Slots slots(sdi);
        frame.timecodes[slots.vitc] = timecodes.vitc;
        frame.timecodes[slots.ltc] = timecodes.ltc;
        frame.timecodes[slots.vitcField2] = timecodes.vitcField2;
    }
    return frame;
}

// Where the packets and timecode of an input come from, once it has a picture.
Origin SignalFlow::Locked(Connector _input) {
    // The picture is only the condition. What feeds the packets is asked for separately, as
    // Essence::Packets.
    return Arriving(_input) ? m_studio.Feeding(_input, Essence::Packets) : Origin();
}

// A generator's sound is passed on as it is. A board's sound is what its audio system plays, with
// as many channels as the connector takes: all of them on SDI, 2 on analog, 8 or 2 on HDMI.
// _format matters only for a board.
Audio SignalFlow::AudioOf(const Origin& _origin, NTV2VideoFormat _format) {
    if (const Frame* frame = GeneratedBy(_origin, m_studio.now)) return frame->audio;
    const auto* output = std::get_if<Connector>(&_origin);
    if (output == nullptr) return {};
    const Board& board = m_studio.boards[output->board];
    const std::optional<NTV2AudioSystem> system = SystemOnAir(board, *output);
    if (!system) return {};
    Audio played = Played(board, *system, _format);
    if (output->kind == Connector::Kind::Sdi) return played;
    if (output->kind == Connector::Kind::Analog) return WithChannels(std::move(played), 2);
    return WithChannels(std::move(played), board.state.hdmi.audioChannels == NTV2_HDMIAudio8Channels ? 8 : 2);
}

// Names the board and audio system behind an output instead of fetching samples. It asks
// SystemOnAir just as AudioOf does, so both agree on which system is heard. A generator has no
// system and gives nothing.
std::optional<SoundSource> SignalFlow::SoundLeaving(Connector _output) {
    const Origin origin = m_studio.Behind(_output);
    const auto* output = std::get_if<Connector>(&origin);
    if (output == nullptr) return std::nullopt;
    const std::optional<NTV2AudioSystem> system = SystemOnAir(m_studio.boards[output->board], *output);
    return system ? std::optional(SoundSource{output->board, *system}) : std::nullopt;
}

// Playback comes before loopback: the first started output ring that uses this system supplies the
// sound, and with several the lowest channel wins. Without one, loopback passes on what the system
// hears, and failing that Fitted makes silence.
Audio SignalFlow::Played(const Board& _board, NTV2AudioSystem _system, NTV2VideoFormat _format) {
    const AudioSystemState& system = _board.state.audio[_system];
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        const Circulation& ring = _board.channels[channel].outputRing;
        // A ring holds sound by the frame, so it counts only if its channel runs at the frame
        // period asked for.
        if (ring.IsStarted() && ring.Status().audioSystem == _system &&
            _board.Period(channel) == RasterOf(_format).period) {
            return Fitted(ring.Played(), system, _format);
        }
    }
    Audio looped;
    if (system.loopBack == NTV2_AUDIO_LOOPBACK_ON) {
        // A cable may lead from an output back to this system's own input. Heard then goes through
        // AudioOf to Played again, so the lookup runs inside Once, with the system as its key.
        looped = Once(&system, [&] { return Heard(_board, _system, _format); });
    }
    return Fitted(std::move(looped), system, _format);
}

Audio SignalFlow::Heard(const Board& _board, NTV2AudioSystem _system, NTV2VideoFormat _format) {
    const AudioSystemState& system = _board.state.audio[_system];
    const std::optional<Connector> input = InputOf(system, _board.index);
    const Signal signal = input ? Arriving(*input) : std::nullopt;
    Audio audio;
    // The input must have a picture, and of the same frame period, since a frame of 25 per second
    // holds twice the sound of one of 50. Anything else is heard as silence of the right length.
    if (input && signal && RasterOf(signal->format).period == RasterOf(_format).period) {
        audio = AudioOf(m_studio.Feeding(*input, Essence::Samples), _format);
    }
    return Fitted(std::move(audio), system, _format);
}

// A system has no rate converter: what comes at another rate is silence to it.
Audio SignalFlow::Fitted(Audio _audio, const AudioSystemState& _system, NTV2VideoFormat _format) const {
    // Sound that fits gets the system's channel count but keeps its number of samples.
    if (_audio.channels > 0 && !_audio.samples.empty() && _audio.rate == _system.rate) {
        return WithChannels(std::move(_audio), _system.channels);
    }
    // The frame's number goes in because the count can differ from frame to frame: 48 kHz at 29.97
    // frames per second makes 8008 samples in five frames, which is no whole number for one.
    const size_t count = SamplesInFrame(_format, _system.rate, m_studio.now / RasterOf(_format).period);
    return {_system.channels, _system.rate, std::vector<int32_t>(count * _system.channels)};
}

Timecodes SignalFlow::TimecodesOf(const Origin& _origin) {
    if (const Frame* frame = GeneratedBy(_origin, m_studio.now)) return frame->timecodes;
    const Connector* output = SdiOutputOf(_origin);
    if (output == nullptr) return {};
    const Board& board = m_studio.boards[output->board];
    const ULWord control = board.Register(kTimecodeRegisters[output->index]);
    if ((control & kTimecodeBypass) != 0) {
        const Connector input = Sdi((control & kTimecodeBypassFromInput2) != 0 ? 2 : 1, board.index);
        // The input may be fed by this same output, which would lead back here without end. Once
        // is therefore keyed by the output's state.
        return Once(&board.state.sdi[output->index], [&] { return TimecodesOf(Locked(input)); });
    }
    // Without the bypass an output sends the timecodes stored on the board under its own slots.
    const Slots slots(output->index);
    return {board.outputTimecodes[slots.vitc], board.outputTimecodes[slots.ltc],
            board.outputTimecodes[slots.vitcField2]};
}

// An SDI output's packets are those of the channel with its number, wherever its picture comes from.
Ancillary SignalFlow::AncillaryOf(const Origin& _origin) {
    if (const Frame* frame = GeneratedBy(_origin, m_studio.now)) return frame->ancillary;
    // HDMI and analog outputs carry no packets. For SDI they come from the frame that the output
    // ring has on air.
    const Connector* output = SdiOutputOf(_origin);
    return output != nullptr ? m_studio.boards[output->board].channels[output->index].outputRing.OnAir().ancillary
                             : Ancillary();
}

}  // namespace ntv2sim
