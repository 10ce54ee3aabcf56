// CNTV2Card: vertical interrupts, and setting up and asking AutoCirculate.
#include <algorithm>

#include "boards/call.h"

using namespace ntv2sim;

namespace {

// From a transfer out to the transfer in at the other end of a cable, with usual buffer levels.
constexpr int kFramesInFlight = 8;

bool NeedsChannel(Call& _call, NTV2Channel _channel) {
    return _call.Needs(Widget::FrameStore, _channel);
}

bool Subscribe(std::optional<uint64_t>& _seen, const Interrupt& _interrupt) {
    return Assign(_seen, _seen.value_or(_interrupt.count));
}

// As AJA's Windows interface: a subscription's event, set by any interrupt since the last wait, else a sleep of the
// timeout that tells of no interrupt.
bool Wait(const Call& _call, std::optional<uint64_t>& _seen, Interrupt& _interrupt, UWord _count) {
    for (UWord i = 0; i < _count; ++i) {
        if (!_seen) {
            _call.GetWorld().SleepThrough(_interrupt);
            return false;
        }
        if (!_call.GetWorld().AwaitInterrupt(_interrupt, *_seen)) return false;
        // Another thread may have unsubscribed meanwhile.
        _seen = _seen ? std::optional(_interrupt.count) : std::nullopt;
    }
    return _count > 0;
}

// Where the SDK finds room for a ring of _frames: beside the other rings, and beside the present frame of each
// frame store that is enabled and does not circulate. It takes the channel's own frame store, and the next one for
// a 4K or 8K picture, as disabled, since the ring replaces what they present.
std::optional<int> FindFreeFrames(const Board& _board, int _channel, int _frames) {
    const Group own{_channel, RasterOf(_board.Format(_channel)).doublings > 0 ? 2 : 1, std::nullopt};
    for (int start = 0; start + _frames <= _board.FramesInMemory(_channel); ++start) {
        const int end = start + _frames - 1;
        if (!_board.Overlapping(_channel, start, end) && !_board.Presenting(start, end, _channel, own)) return start;
    }
    return std::nullopt;
}

bool PlaceRing(Call& _call, NTV2Channel _channel, UWord _frameCount, RingSetup& _setup) {
    const Board& board = _call.GetBoard();
    if (_setup.startFrame == 0 && _setup.endFrame == 0) {
        const std::optional<int> start = FindFreeFrames(board, _channel, _frameCount);
        if (!start) return false;
        _setup.startFrame = *start;
        _setup.endFrame = *start + _frameCount - 1;
    }
    if (!_call.Requires(_setup.endFrame > _setup.startFrame, "a ring needs two frames") ||
        !_call.Requires(_setup.endFrame < board.FramesInMemory(_channel), "the ring ends beyond the board's memory")) {
        return false;
    }
    if (const std::optional<int> other = board.Overlapping(_channel, _setup.startFrame, _setup.endFrame)) {
        return _call.Misuse("the ring overlaps that of " + NameOf(Widget::FrameStore, *other));
    }
    // A board takes rings where it is told. An idle frame store that captures would write over the ring's frames,
    // one that plays would show them.
    const Group group = board.GroupOf(_channel);
    const Group own = group.first == _channel ? group : Group{_channel, 1, std::nullopt};
    const std::optional<int> idle = board.Presenting(_setup.startFrame, _setup.endFrame, _channel, own);
    return !idle || _call.Misuse("the ring takes the present frame of " + NameOf(Widget::FrameStore, *idle));
}

bool InitRing(Call& _call, NTV2Channel _channel, UWord _frameCount, UByte _channelCount, RingSetup _setup) {
    if (!NeedsChannel(_call, _channel)) return false;
    Board& board = _call.GetBoard();
    Channel& channel = board.channels[_channel];
    const bool canPlay = _channel != NTV2_CHANNEL1 || NTV2DeviceCanDoFrameStore1Display(board.model);
    const bool hasAudio = NTV2_IS_VALID_AUDIO_SYSTEM(_setup.audioSystem);
    // Each direction has its engine. An Init turns the frame store to its direction, and so the calls to that engine.
    Circulation& engine = channel.Engine(_setup.input);
    if (!_call.Requires(engine.IsStopped(), "the channel already circulates") ||
        !_call.Requires(_channelCount == 1, "ganged channels are not simulated") ||
        !_call.Requires(_setup.input || canPlay, "frame store 1 cannot play") ||
        (hasAudio && !_call.Needs(Widget::AudioSystem, _setup.audioSystem)) ||
        !PlaceRing(_call, _channel, _frameCount, _setup)) {
        return false;
    }
    if (!NTV2DeviceCanDoCustomAnc(board.model)) _setup.options &= ~AUTOCIRCULATE_WITH_ANC;
    const NTV2AudioBufferSize buffer =
        hasAudio ? board.state.audio[_setup.audioSystem].bufferSize : NTV2_AUDIO_BUFFER_STANDARD;
    engine.Init(_setup, buffer, hasAudio && !_setup.input ? board.OutputAudio(_setup.audioSystem) : nullptr);
    channel.holdingSince.reset();

    const Group group = board.GroupOf(_channel);
    for (int store = 0; store < (group.first == _channel ? group.count : 1); ++store) {
        board.state.channels[_channel + store].capturing = _setup.input;
    }
    return true;
}

// In multi-format mode a board runs side by side only formats whose rates are of one family (the SDK's
// IsMultiFormatCompatible); the others it would run out of step. The simulator refuses the start instead.
bool RunsBesideTheOthers(Call& _call, NTV2Channel _channel) {
    const Board& board = _call.GetBoard();
    if (!board.state.multiFormat) return true;
    for (int other = 0; other < kMaxChannels; ++other) {
        if (other == _channel || !board.channels[other].IsCirculating()) continue;
        if (!IsMultiFormatCompatible(board.Format(_channel), board.Format(other))) {
            return _call.Misuse("the rate is not multi-format compatible with that of " +
                                NameOf(Widget::FrameStore, other));
        }
    }
    return true;
}

}  // namespace

bool CNTV2Card::EnableInputInterrupt(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) && Assign(call.State().channels[_channel].inputInterrupt, true);
}

bool CNTV2Card::DisableInputInterrupt(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) && Assign(call.State().channels[_channel].inputInterrupt, false);
}

bool CNTV2Card::SubscribeInputVerticalEvent(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) &&
           Subscribe(m_handle->inputSeen[_channel], call.GetBoard().channels[_channel].input);
}

bool CNTV2Card::UnsubscribeInputVerticalEvent(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) && Assign(m_handle->inputSeen[_channel], std::nullopt);
}

bool CNTV2Card::SubscribeOutputVerticalEvent(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) &&
           Subscribe(m_handle->outputSeen[_channel], call.GetBoard().channels[_channel].output);
}

bool CNTV2Card::UnsubscribeOutputVerticalEvent(NTV2Channel _channel) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) && Assign(m_handle->outputSeen[_channel], std::nullopt);
}

bool CNTV2Card::WaitForInputVerticalInterrupt(NTV2Channel _channel, UWord _count) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) &&
           Wait(call, m_handle->inputSeen[_channel], call.GetBoard().channels[_channel].input, _count);
}

bool CNTV2Card::WaitForOutputVerticalInterrupt(NTV2Channel _channel, UWord _count) {
    Call call(*this, __func__);
    return NeedsChannel(call, _channel) &&
           Wait(call, m_handle->outputSeen[_channel], call.GetBoard().channels[_channel].output, _count);
}

// As AJA's SDK: a read of the bit that the status register has for the channel's output.
bool CNTV2Card::GetOutputFieldID(NTV2Channel _channel, NTV2FieldID& _field) {
    Call call(*this, __func__);
    if (!call || !call.Requires(NTV2_IS_VALID_CHANNEL(_channel), "not a channel")) return false;
    const FieldBit bit = OutputFieldBit(_channel);
    const ULWord status = call.GetBoard().RegisterAt(bit.number, call.GetWorld().studio.now);
    _field = static_cast<NTV2FieldID>((status >> bit.shift) & 1U);
    return true;
}

bool CNTV2Card::AutoCirculateInitForInput(NTV2Channel _channel, UWord _frameCount, NTV2AudioSystem _audioSystem,
                                          ULWord _options, UByte _channelCount, UWord _startFrame, UWord _endFrame) {
    Call call(*this, __func__);
    return InitRing(call, _channel, _frameCount, _channelCount, {true, _startFrame, _endFrame, _audioSystem, _options});
}

bool CNTV2Card::AutoCirculateInitForOutput(NTV2Channel _channel, UWord _frameCount, NTV2AudioSystem _audioSystem,
                                           ULWord _options, UByte _channelCount, UWord _startFrame, UWord _endFrame) {
    size_t frameBytes = 0;
    {
        Call call(*this, __func__);
        const RingSetup setup{false, _startFrame, _endFrame, _audioSystem, _options};
        if (!InitRing(call, _channel, _frameCount, _channelCount, setup)) return false;
        if (call.GetWorld().GetClock() != Clock::RealTime || !call.GetWorld().movePictures) return true;
        frameBytes = GetVideoActiveSize(RasterOf(call.GetBoard().Format(_channel)).canonical,
                                        call.State().channels[_channel].pixelFormat);
    }
    // A board's memory is there from the start. Fetching it while the first large frames play would drop some.
    m_handle->world->pool->Reserve(frameBytes, kFramesInFlight);
    return true;
}

bool CNTV2Card::FindUnallocatedFrames(UWord _frameCount, LWord& _startFrame, LWord& _endFrame,
                                      NTV2Channel _frameStore) {
    const Call call(*this, __func__);
    _startFrame = _endFrame = -1;
    if (!call.Has(Widget::FrameStore, _frameStore) || _frameCount == 0) return false;
    const std::optional<int> start = FindFreeFrames(call.GetBoard(), _frameStore, _frameCount);
    if (!start) return false;
    _startFrame = *start;
    _endFrame = *start + _frameCount - 1;
    return true;
}

bool CNTV2Card::AutoCirculateStart(NTV2Channel _channel, ULWord64 _startTime) {
    Call call(*this, __func__);
    if (!NeedsChannel(call, _channel) || !call.Requires(_startTime == 0, "a start time is not simulated") ||
        !RunsBesideTheOthers(call, _channel)) {
        return false;
    }
    Board& board = call.GetBoard();
    Circulation& ring = board.Reached(_channel);
    return ring.Start(board.Scan(_channel, static_cast<ULWord>(ring.Status().startFrame)));
}

// As AJA's SDK: the channel's engines of both directions are told to stop, or to abort. Without _abort it then waits
// for an interrupt of the frame store's direction, and for one more unless that begins the first field, and aborts
// what the driver has still not disabled. The wait is the handle's own: without a subscription it is a sleep of the
// interrupt timeout, through which the board runs on. An abort stops the output's sound at once.
bool CNTV2Card::AutoCirculateStop(NTV2Channel _channel, bool _abort) {
    Call call(*this, __func__);
    if (!NeedsChannel(call, _channel)) return false;
    Board& board = call.GetBoard();
    Channel& channel = board.channels[_channel];
    // The driver leaves the present frames where the rings last put them.
    if (channel.inputRing.IsStarted()) channel.leftInputFrame = channel.inputRing.PresentFrame();
    if (channel.outputRing.IsStarted()) channel.leftOutputFrame = channel.outputRing.PresentFrame();
    const auto abort = [&] {
        channel.inputRing.Abort();
        const NTV2AudioSystem system = channel.outputRing.Status().audioSystem;
        if (channel.outputRing.Abort()) call.GetWorld().studio.CutSound({board.index, system});
    };
    if (_abort) {
        abort();
        return true;
    }
    channel.inputRing.Stop();
    channel.outputRing.Stop();

    const bool input = call.State().channels[_channel].capturing;
    std::optional<uint64_t>& seen = input ? m_handle->inputSeen[_channel] : m_handle->outputSeen[_channel];
    Interrupt& interrupt = input ? channel.input : channel.output;
    Wait(call, seen, interrupt, 1);
    if (board.OutputField(_channel, call.GetWorld().studio.now) != NTV2_FIELD0) Wait(call, seen, interrupt, 1);
    if (!board.Reached(_channel).IsStopped()) abort();
    return true;
}

bool CNTV2Card::AutoCirculateGetStatus(NTV2Channel _channel, AUTOCIRCULATE_STATUS& _status) {
    const Call call(*this, __func__);
    _status = AUTOCIRCULATE_STATUS();
    if (!call.Has(Widget::FrameStore, _channel)) return false;
    const ChannelStatus ring = call.GetBoard().Reached(_channel).Status();
    // As AJA's driver: a stop or an abort changes only the state, so a disabled ring reports what it last counted,
    // until the next initialisation resets it.
    _status.acState = ring.state;
    _status.acStartFrame = ring.startFrame;
    _status.acEndFrame = ring.endFrame;
    const auto frames = static_cast<ULWord>(std::max(ring.endFrame - ring.startFrame + 1, 1));
    _status.acActiveFrame = ring.startFrame + static_cast<LWord>(ring.processed % frames);
    _status.acFramesProcessed = ring.processed;
    _status.acFramesDropped = ring.dropped;
    _status.acBufferLevel = ring.level;
    _status.acOptionFlags = ring.options;
    _status.acAudioSystem = ring.audioSystem;
    return true;
}
