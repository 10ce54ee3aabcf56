#include "boards/studio.h"

#include <algorithm>
#include <vector>

#include "boards/monitor.h"
#include "boards/signal_flow.h"
#include "ntv2devicefeatures.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

bool IsBypassed(const Studio& _studio, Connector _connector) {
    return _connector.kind == Connector::Kind::Sdi &&
           _studio.boards[_connector.board].IsBypassed(_connector.index / 2, _studio.now);
}

// _cables is how many more may be followed: relays and cables can form a ring.
Origin FollowOutput(Studio& _studio, Connector _output, size_t _cables);

Origin FollowCable(Studio& _studio, Connector _input, size_t _cables) {
    const auto plug = _studio.plugs.find(_input);
    if (plug == _studio.plugs.end() || _cables == 0) return {};
    if (auto* generator = std::get_if<RunningGenerator>(&plug->second)) return generator;
    return FollowOutput(_studio, std::get<Connector>(plug->second), _cables - 1);
}

Origin FollowOutput(Studio& _studio, Connector _output, size_t _cables) {
    if (IsBypassed(_studio, _output)) {
        // The relay joins the first connector of its pair to the second.
        const Connector first{_output.kind, _output.index - 1, _output.board};
        return _output.index % 2 == 1 ? FollowCable(_studio, first, _cables) : Origin();
    }
    if (_output.kind == Connector::Kind::Sdi && !_studio.boards[_output.board].Transmits(_output.index)) return {};
    return _output;
}

// Calls _action for each channel that has a field or frame ending now, and tells it whether a frame begins.
template <typename Action>
void ForEachDueChannel(Studio& _studio, Action _action) {
    for (Board& board : _studio.boards) {
        for (int channel = 0; channel < kMaxChannels && !board.state.interruptsStopped; ++channel) {
            if (_studio.now % board.InterruptPeriod(channel) != Time::zero()) continue;
            _action(board, channel, _studio.now % board.Period(channel) == Time::zero());
        }
    }
}

// AJA's driver plays a transfer's timecode only in each output's VITC and embedded LTC and in the analog LTC outputs;
// the slots of the second field keep what they held. Every simulated model embeds LTC on all its outputs.
std::vector<NTV2TCIndex> PlayedTimecodeSlots(NTV2DeviceID _model) {
    std::vector<NTV2TCIndex> slots;
    for (UWord output = 0; output < NTV2DeviceGetNumVideoOutputs(_model); ++output) {
        const auto channel = static_cast<NTV2Channel>(output);
        slots.push_back(NTV2ChannelToTimecodeIndex(channel));
        slots.push_back(NTV2ChannelToTimecodeIndex(channel, true));
    }
    for (UWord ltc = 0; ltc < NTV2DeviceGetNumLTCOutputs(_model); ++ltc) {
        slots.push_back(ltc == 0 ? NTV2_TCINDEX_LTC1 : NTV2_TCINDEX_LTC2);
    }
    return slots;
}

// An interlaced picture interrupts at each field, and the engine acts at the first only, as AutoCirculate's does.
void OutputInterrupt(Board& _board, int _channel, bool _firstField) {
    _board.channels[_channel].output.Raise();
    Circulation& ring = _board.channels[_channel].outputRing;
    if (!_firstField) return;
    if (!ring.IsStarted()) {
        ring.ShowChosen();
    } else {
        const NTV2AudioSystem system = ring.Status().audioSystem;
        ring.Play({NTV2_IS_VALID_AUDIO_SYSTEM(system) ? &_board.state.audio[system] : nullptr,
                   RasterOf(_board.Format(_channel)).canonical});
    }
    if (ring.IsFresh() && ring.HasOption(AUTOCIRCULATE_WITH_RP188 | AUTOCIRCULATE_WITH_LTC)) {
        // The slots belong to the board: a channel that fills them all overwrites its neighbours' timecode.
        for (const NTV2TCIndex slot : PlayedTimecodeSlots(_board.model)) {
            if (ring.OnAir().timecodes[slot].IsValid()) _board.outputTimecodes[slot] = ring.OnAir().timecodes[slot];
        }
    }
}

// A turned connector settles in frames, not fields.
void Settle(Board& _board, int _channel, int64_t _frames = 1) {
    int& left = _board.channels[_channel].settling.framesLeft;
    left = static_cast<int>(std::max<int64_t>(left - _frames, 0));
}

// An enabled frame store that captures without a running ring writes its input into its present frame, over the
// frames of any capturing ring that lie there. Where the formats differ, what the ring holds there is taken as black.
void WriteIdleFrame(SignalFlow& _flow, Board& _board, int _channel) {
    const FrameStoreState& store = _board.state.channels[_channel];
    if (!store.enabled || !store.capturing || _board.GroupOf(_channel).first != _channel) return;
    const uint64_t size = _board.FrameBytes(_channel);
    const uint64_t begin = _board.PresentFrame(_channel, true) * size;
    Signal written;
    for (int other = 0; other < kMaxChannels; ++other) {
        Circulation& ring = _board.channels[other].inputRing;
        if (other == _channel || !ring.IsStarted()) continue;
        const ChannelStatus status = ring.Status();
        const uint64_t frame = _board.FrameBytes(other);
        for (int number = status.startFrame; number <= status.endFrame; ++number) {
            if (number * frame >= begin + size || begin >= (number + 1) * frame) continue;
            if (!written)
                written = Video{.format = _board.Format(_channel), .picture = _flow.Captured(_board, _channel).picture};
            const bool rgb = IsRGBFormat(_board.state.channels[other].pixelFormat);
            ring.Overwrite(number - status.startFrame, Expect(written, _board.Format(other), rgb));
        }
    }
}

void InputInterrupt(SignalFlow& _flow, Board& _board, int _channel, bool _firstField) {
    if (!_flow.HasInputSignal(_board, _channel)) return;
    Circulation& ring = _board.channels[_channel].inputRing;
    if (_firstField && !ring.IsStarted()) WriteIdleFrame(_flow, _board, _channel);
    if (!_board.state.channels[_channel].inputInterrupt) return;
    _board.channels[_channel].input.Raise();
    if (_firstField && ring.IsStarted()) ring.Capture(_flow.Captured(_board, _channel));
}

}  // namespace

Origin Studio::Feeding(Connector _input, Essence _essence) {
    if (!plugs.contains(_input)) {
        const std::optional<Connector> sender = FindSender(boards, _input, _essence);
        return sender ? Behind(*sender) : Origin();
    }
    const Board& board = boards[_input.board];
    const bool sdi = _input.kind == Connector::Kind::Sdi;
    if ((sdi && !board.Receives(_input.index)) || IsBypassed(*this, _input)) return {};
    return FollowCable(*this, _input, plugs.size());
}

Origin Studio::Behind(Connector _output) {
    return FollowOutput(*this, _output, plugs.size());
}

Time Studio::NextInterrupt() const {
    Time next = now + std::chrono::seconds(1);
    const auto consider = [&](Time _period) { next = std::min(next, now - now % _period + _period); };
    for (const Board& board : boards) {
        for (int channel = 0; channel < kMaxChannels; ++channel) {
            consider(board.InterruptPeriod(channel));
        }
    }
    for (const auto& [input, plug] : plugs) {
        if (const auto* generator = std::get_if<RunningGenerator>(&plug)) consider(generator->Period());
    }
    return next;
}

void Studio::Interrupt() {
    now = NextInterrupt();
    for (Board& board : boards) FollowRoutes(*this, board);
    SignalFlow flow(*this);
    ForEachDueChannel(*this, [](Board& _board, int _channel, bool _firstField) {
        if (_firstField) Settle(_board, _channel);
    });
    ForEachDueChannel(*this, OutputInterrupt);
    ForEachDueChannel(*this, [&](Board& _board, int _channel, bool _firstField) {
        InputInterrupt(flow, _board, _channel, _firstField);
    });
    for (auto& [output, recorder] : recorders) {
        std::optional<Frame> frame = flow.Leaving(output);
        if (frame && now % RasterOf(frame->format).period == Time::zero()) {
            recorder.frames.push_back(std::move(*frame));
            recorder.newestAt = now;
            recorder.newestSound = flow.SoundLeaving(output);
        }
        if (recorder.frames.size() > recorder.limit) recorder.frames.pop_front();
    }
}

void Studio::Skip(Time _time) {
    now += _time;
    for (Board& board : boards) {
        for (int channel = 0; channel < kMaxChannels && !board.state.interruptsStopped; ++channel) {
            Settle(board, channel, _time / board.Period(channel));
            for (const bool input : {true, false}) {
                Circulation& ring = board.channels[channel].Engine(input);
                if (ring.WouldDrop()) ring.CountDrops(static_cast<ULWord>(_time / board.Period(channel)));
            }
        }
    }
}

void Studio::CutSound(SoundSource _source) {
    for (auto& [output, recorder] : recorders) {
        if (recorder.frames.empty() || recorder.newestSound != _source) continue;
        Audio& audio = recorder.frames.back().audio;
        if (audio.channels <= 0) continue;
        // Playback runs at the audio clock's pace from the frame's beginning.
        const auto heard = static_cast<size_t>((now - recorder.newestAt).count() *
                                               static_cast<int64_t>(GetAudioSamplesPerSecond(audio.rate)) *
                                               Time::period::num / Time::period::den);
        const size_t kept = std::min(heard * static_cast<size_t>(audio.channels), audio.samples.size());
        std::fill(audio.samples.begin() + static_cast<std::ptrdiff_t>(kept), audio.samples.end(), 0);
    }
}

}  // namespace ntv2sim
