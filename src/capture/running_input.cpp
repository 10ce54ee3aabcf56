#include "capture/running_input.h"

#include <algorithm>

#include "aja/board_call.h"
#include "aja/object_settings.h"
#include "aja/turned_connectors.h"
#include "capture/capture_settings.h"
#include "capture/input_choice.h"
#include "capture/input_ring.h"
#include "capture/input_setup.h"
#include "com/apartment.h"

#include <ntv2devicefeatures.h>
#include <ntv2signalrouter.h>

namespace kx {
namespace {

constexpr DWORD kDetectionPeriodMs = 100;
constexpr DWORD kAfterFailedWaitMs = 2;
constexpr HRESULT kNoInput = MakeResult(0x80040207);
constexpr HRESULT kBoardHasOtherFormat = -10;

bool Contains(const std::vector<NTV2Channel>& _channels, NTV2Channel _channel) noexcept {
    return std::ranges::find(_channels, _channel) != _channels.end();
}

// Whether a connector may have sent lately: its output is still fed. A program that turns a connector to receive
// seldom takes its route away as well, and a connector that sent nothing has nothing stale to report.
bool MayHaveSent(CNTV2Card& _card, NTV2Channel _connector) {
    NTV2OutputCrosspointID feeding = NTV2_XptBlack;
    return _card.GetConnectedOutput(GetSDIOutputInputXpt(_connector), feeding) && feeding != NTV2_XptBlack;
}

}  // namespace

RunningInput::RunningInput(const BoardChannel& _board, InputOwner _owner, const AVProps& _wanted,
                           const IpConfig& _ipConfig)
    : m_board(_board),
      m_owner(std::move(_owner)),
      m_firstSource(SelectInput(*m_owner.props, _board.model, _board.Channel())),
      m_source(m_firstSource),
      m_request(MakeInputRequest(_board, _wanted, m_firstSource)),
      m_group(ChannelsFrom(_board.Channel(), m_request.quadrants ? kQuadrants : 1)),
      m_boardTurn(std::in_place, _board.name),
      m_locks(_board.name),
      m_changes(_board.card),
      m_stores(m_group),
      m_hasDelivered(m_owner.resumes) {
    TakeBoard(_ipConfig);
    KX_LOG(kLogTrace, L"%ws, Ch:%d, Input:%d, Format:%d", Name(), m_board.Channel(), m_firstSource, m_request.format);
    ThrowIfFailed(m_thread.Start([this] { RunThread(); }));
    m_changes.Keep(!m_request.quadrants);
    m_boardTurn.reset();
}

// Whatever can refuse the start comes before the first change to the board. On an IP board the network and the
// channel's receivers come next, and a start that fails after them gives them back.
void RunningInput::TakeBoard(const IpConfig& _ipConfig) {
    const int count = static_cast<int>(m_group.size());
    if (!m_board.HasChannels(count)) Throw(kFormatNotUsable);
    for (const NTV2Channel channel : m_group) {
        if (m_locks.Take(channel)) continue;
        KX_LOG(kLogError, L"(4K) (%ws, Ch:%d) - DEVICE(CHANNAL) IS BUSY", Name(), channel);
        Throw(kChannelBusy);
    }
    const std::optional<bool> multiformat =
        MultiFormatModeForStart(m_board, m_owner.props->GetAttribute<bool>(kMultiFormatProperty, true), m_locks);
    if (!multiformat || (!*multiformat && AsksForAnotherFormat())) Throw(kBoardHasOtherFormat);
    _ipConfig.SetupBoard2110({m_board, m_changes}, m_request.format, m_request.audioChannels);
    m_multiformat = ApplyMultiFormat(m_board, *multiformat, m_changes);
    RelyOnOemTaskMode(m_board, m_changes);
    TurnToReceive(m_board, count, m_changes);
}

// For a start without multi-format mode. A start that asks for no format is judged at detection, by the format that
// arrives.
bool RunningInput::AsksForAnotherFormat() const {
    return m_request.format != NTV2_FORMAT_UNKNOWN &&
           AJALocker::IsFormatLocked(m_board.name.boardIdentifier, m_request.format, false) == FormatLock::OtherKey;
}

RunningInput::~RunningInput() {
    m_thread.Stop();
    KX_LOG(kLogTrace, L"(%ws, Ch:%d, Input:%d, Format:%d) - Thread:%08X", Name(), m_board.Channel(), m_source.load(),
           m_plan ? m_plan->format : NTV2_FORMAT_UNKNOWN, GetCurrentThreadId());
    bool disconnect = true;
    ComBoundary([&] { disconnect = m_owner.props->GetAttribute<bool>(kFullCloseProperty, true); });
    BoardStartLock::TakeForStop(m_boardTurn, m_board.name);
    for (const NTV2Channel store : m_stores) StopFrameStore(m_board.card, store, disconnect);
}

bool RunningInput::Reads(NTV2IOKind _kind) const {
    return InputKindOf(m_firstSource) == _kind && InputKindOf(m_source) == _kind;
}

void RunningInput::RunThread() {
    const MultithreadedApartment apartment;
    KX_ASSERT_TEXT(apartment.IsJoined(), "hr == ((HRESULT)0L)");
    while (m_thread.IsWanted()) {
        const HRESULT result = ComBoundary([&] { m_frames ? AutoCirculateTask() : DetectInput(); });
        if (SUCCEEDED(result)) continue;
        KX_LOG(kLogError, L"(%ws, Ch:%d) - a pass of the capture FAILED hr=%08X", Name(), m_board.Channel(), result);
        m_thread.WaitForStop(kAfterFailedWaitMs);
    }
}

void RunningInput::DetectInput() {
    if (AwaitSettling()) return;
    const HRESULT detected = DetectAndLockInputFormat();
    if (detected == S_FALSE) {
        if (WaitForDetectionInterrupt()) ++m_readingInterrupts;
        return;
    }
    if (!m_plan) {
        KX_LOG(kLogError, L"(%ws, Ch:%d, Input:%d, Format:%d) - DetectAndLockInputFormat() FAILED hr=%08X", Name(),
               m_board.Channel(), m_source.load(), NTV2_FORMAT_UNKNOWN, detected);
        DropInput();
    } else {
        KX_LOG(kLogTrace, L"FORMAT & INPUT DETECTED (%ws, Ch:%d, Input:%d, Format:%d) - OK", Name(), m_board.Channel(),
               m_source.load(), m_plan->format);
        // The ring is filling now: a pause here would make it overflow at high frame rates.
        if (SetupAndStartAutoCirculate() == S_OK) return;
    }
    m_thread.WaitForStop(kDetectionPeriodMs);
}

// True while the input's connector settles after a turn to receive: what it reports then is not taken. Its frames are
// counted by the channel's interrupts, which a wait sees only once subscribed; the stop gives them back.
bool RunningInput::AwaitSettling() {
    const NTV2InputSource source = m_source;
    if (!NTV2_INPUT_SOURCE_IS_SDI(source)) return false;
    const std::vector<NTV2Channel> connectors =
        ChannelsFrom(NTV2InputSourceToChannel(source), static_cast<int>(m_group.size()));
    const ChannelName& board = m_board.name;
    if (!IsSettling(board, connectors)) return false;
    m_turnDated = true;
    if (WaitForDetectionInterrupt()) CountSettlingInterrupt(board, connectors);
    return true;
}

// False when the board refused the wait. The channel's interrupts are seen only once subscribed; the stop gives them
// back.
bool RunningInput::WaitForDetectionInterrupt() {
    const NTV2Channel channel = m_board.Channel();
    if (!Contains(m_stores, channel)) m_stores.push_back(channel);
    KX_BOARD_TRY(m_board.card.EnableInputInterrupt(channel));
    KX_BOARD_TRY(m_board.card.SubscribeInputVerticalEvent(channel));
    if (m_board.card.WaitForInputVerticalInterrupt(channel, 1)) return true;
    m_thread.WaitForStop(kAfterFailedWaitMs);
    return false;
}

// Whether a signal may be taken. Another program may have turned a bidirectional connector to receive lately, and
// noted it nowhere, and the connector then reports what it sent for some frames: until the start has dated the turn,
// a reading of a connector that may have sent is taken only once it has lasted as long as a turn may take to settle.
// A turn is dated by this module's own count, or by a reading taken since, as long as the connector is not seen
// transmitting again. That costs a start the settling time where the connector's output is fed, once.
bool RunningInput::HasHeld(const InputSignal& _signal) {
    if (!NTV2_INPUT_SOURCE_IS_SDI(_signal.source) || !NTV2DeviceHasBiDirectionalSDI(m_board.model)) return true;
    const NTV2Channel connector = NTV2InputSourceToChannel(_signal.source);
    bool transmits = false;
    if (m_board.card.GetSDITransmitEnable(connector, transmits) && transmits) m_turnDated = false;
    const bool known = _signal.format != NTV2_FORMAT_UNKNOWN;
    if (known && !m_turnDated && MayHaveSent(m_board.card, connector)) {
        if (_signal != m_reading) {
            m_reading = _signal;
            m_readingInterrupts = 0;
        }
        if (m_readingInterrupts < kSettlingInterrupts) return false;
    }
    m_reading.reset();
    m_turnDated = m_turnDated || known;
    return true;
}

// S_OK without a plan means that the input has no signal; S_FALSE, that its reading is yet to last.
HRESULT RunningInput::DetectAndLockInputFormat() {
    m_plan.reset();
    const NTV2InputSource source = m_source = SelectInput(*m_owner.props, m_board.model, m_board.Channel());
    if (source == NTV2_INPUTSOURCE_INVALID) {
        KX_LOG(kLogError, L"(%ws, Ch:%d) - INPUT NOT DETECTED", Name(), m_board.Channel());
        return kNoInput;
    }
    const InputSignal signal = ReadInputSignal(m_board, m_request, source);
    KX_LOG(kLogTrace, L"ntvFormat=%d", signal.format);
    if (!HasHeld(signal)) return S_FALSE;
    KX_LOG(kLogTrace, L"GetInputVideoFormat:%d", signal.format);
    if (const HRESULT result = SetInput(signal); FAILED(result)) {
        KX_LOG(kLogError, L"(%ws, Ch:%d) - SetInput() FAILED hr=%08X", Name(), m_board.Channel(), result);
        return result;
    }
    KX_LOG(kLogTrace,
           L"MCaptureAJA2.DetectAndLockInputFormat - After SetInput() - m_inputSource:%d, GetInputVideoFormat:%d",
           source, m_plan ? m_plan->format : NTV2_FORMAT_UNKNOWN);
    return S_OK;
}

// Leaves a plan only when the board is locked for its format.
HRESULT RunningInput::SetInput(const InputSignal& _signal) {
    const NTV2InputSource source = _signal.source;
    KX_LOG(kLogTrace, L"_ntvChannel=%d, _ntvInput=%d", m_board.Channel(), source);
    if (_signal.format == NTV2_FORMAT_UNKNOWN) {
        KX_LOG(kLogWarning, L"AJACapture(%ws)::SetInput(%d) - GetInputFormat() FORMAT NOT DETECTED", Name(), source);
        return S_OK;
    }
    if (const HRESULT adopted = AdoptSignal(_signal); FAILED(adopted)) return adopted;

    const NTV2VideoFormat format = m_plan->format;
    m_formatLock = AJALocker::LockFormat(m_board.name.boardIdentifier, format, m_multiformat);
    if (m_formatLock) {
        KX_LOG(kLogTrace, L"AJACapture(%ws)::SetInput(%d) - AJALocker::LockFormat(%d) OK", Name(), source, format);
        return S_OK;
    }
    KX_LOG(kLogWarning, L"AJALocker::LockFormat(%ws)::SetInput(%d) - AJALocker::LockFormat(%d) FORMAT LOCKED", Name(),
           source, format);
    KX_LOG(kLogError, L"(%ws, Ch:%d) - AJALocker::LockFormat(%d) FORMAT LOCKED", Name(), m_board.Channel(), format);
    m_plan.reset();
    return kFormatNotUsable;
}

// Plans for the signal and takes the further channels that the plan needs.
HRESULT RunningInput::AdoptSignal(const InputSignal& _signal) {
    KX_LOG(kLogTrace, L"_ntvInput=%d, m_videoFormat=%d", _signal.source, m_plan ? m_plan->format : NTV2_FORMAT_UNKNOWN);
    m_plan.reset();
    std::optional<InputPlan> plan = MakeInputPlan(m_board, m_request, _signal);
    if (!plan) return kFormatNotUsable;
    for (const auto& channels : {plan->stores, plan->lenders}) {
        for (const NTV2Channel channel : channels) {
            if (m_locks.Take(channel)) continue;
            KX_LOG(kLogError, L"(4K) (%ws, Ch:%d) - DEVICE(CHANNAL) IS BUSY", Name(), channel);
            return kChannelBusy;
        }
    }
    HoldOnly(plan->stores, plan->lenders);
    m_plan = std::move(plan);
    return S_OK;
}

// Stops and gives back the channels that an earlier plan took beyond the start's.
void RunningInput::HoldOnly(const std::vector<NTV2Channel>& _stores,
                            const std::vector<NTV2Channel>& _lenders) noexcept {
    for (int index = 0; index < NTV2_MAX_NUM_CHANNELS; ++index) {
        const auto channel = static_cast<NTV2Channel>(index);
        if (Contains(m_group, channel) || Contains(_stores, channel)) continue;
        if (std::erase(m_stores, channel) != 0) StopFrameStore(m_board.card, channel, true);
        if (!Contains(_lenders, channel)) m_locks.GiveBack(channel);
    }
}

// S_FALSE when the thread was asked to stop meanwhile. Unless it succeeds, the input is dropped.
HRESULT RunningInput::SetupAndStartAutoCirculate() {
    const InputPlan& plan = *m_plan;
    const HRESULT outcome = ComBoundary([&] {
        const BoardStartLock turn(m_board.name, m_thread.StopEvent());
        // Given back under the turn unless the set-up succeeds: a set-up that fails part-way leaves the board as it
        // found it before another start or stop may change it.
        BoardChanges& changes = m_setup.emplace(m_board.card);
        const HRESULT setUp = ComBoundary([&] { return SetUpInput(plan, changes); });
        if (setUp != S_OK) m_setup.reset();
        return setUp;
    });
    // A stop ends the waits for the board's mutexes.
    const HRESULT result = outcome == E_ABORT && !m_thread.IsWanted() ? S_FALSE : outcome;
    if (FAILED(result)) {
        KX_LOG(kLogError, L"(%ws, Ch:%d, Input:%d, Format:%d) - SetupAndStartAutoCirculate() FAILED ajaSts=%d", Name(),
               m_board.Channel(), plan.signal.source, plan.format, result);
    } else {
        KX_LOG(kLogTrace, L"SetupAndStartAutoCirculate Status:%d", result);
    }
    if (result != S_OK) DropInput();
    return result;
}

// Under the board's turn: the frame stores, the audio system's input and format, the routes, the level B conversion
// and the ring, each into `_changes`.
HRESULT RunningInput::SetUpInput(const InputPlan& _plan, BoardChanges& _changes) {
    const BoardChannel lead{m_board.card, m_board.model, m_board.name.Sibling(_plan.Lead())};
    for (const NTV2Channel store : _plan.stores) {
        if (!Contains(m_stores, store)) m_stores.push_back(store);
    }
    // A ring that someone left running would grow into its neighbours with the new format.
    for (const NTV2Channel store : _plan.stores) KX_BOARD_MUST(m_board.card.AutoCirculateStop(store, true));
    if (!SetupVideo(m_board, _plan, m_multiformat, m_thread, _changes)) return S_FALSE;
    const std::optional<NTV2AudioSystem> audioSystem = SetupAudio(m_board, _plan, m_locks, _changes);
    m_hasSound = audioSystem.has_value();
    if (audioSystem) {
        const int all = NTV2DeviceGetMaxAudioChannels(m_board.model);
        ShareAudioFormat(m_board, *audioSystem, m_request.audioChannels < 1 ? all : m_request.audioChannels,
                         m_request.audioRate, _changes, m_thread.StopEvent());
    }
    RouteInputSignal(m_board, _plan, _changes);
    InitInputRing(lead, _plan, audioSystem.value_or(NTV2_AUDIOSYSTEM_INVALID), m_thread, _changes);
    m_storeState = ReadStoreState();
    // Without sound the frames tell a format all the same, that of the first system, and carry none, as with sound off.
    const AudProps audio = m_board.AudioFormatOf(audioSystem.value_or(NTV2_AUDIOSYSTEM_1));
    m_frames.emplace(lead, _plan, audio, m_owner.props, m_hasDelivered);
    m_owner.onFormat(m_frames->Format());
    StopAbandonedRings(m_board, _plan.format, m_multiformat, m_locks);
    if (!KX_ASSERT_TEXT(m_board.card.AutoCirculateStart(_plan.Lead()), "bOK && \"AutoCirculateStart\"")) {
        return E_FAIL;
    }
    _changes.Keep(_plan.layout == InputPlan::Layout::Single);
    return S_OK;
}

void RunningInput::AutoCirculateTask() {
    AUTOCIRCULATE_STATUS status;
    const bool known = KX_BOARD_TRY(m_board.card.AutoCirculateGetStatus(m_plan->Lead(), status));
    KX_LOG(kLogTrace, L"AutoCirculateGetStatus:%d, State:%d, bufferLevel:%d, m_pfCallback:%d", known, status.GetState(),
           status.GetBufferLevel(), m_owner.callback != nullptr);
    if (known && status.IsStopped()) {
        KX_LOG(kLogTrace, L"NTV2_AUTOCIRCULATE_DISABLED");
        return DropInput();
    }

    InputSignal signal;
    const Input input = UpdateVidProps(signal);
    KX_LOG(kLogTrace, L"UpdateVidProps=%d", static_cast<int>(input));
    if (input == Input::Lost) return DropInput();
    if (input == Input::Changed) return FollowChange(signal);

    // A frame behind the one being written on, which the board searches first. At a level of one the transfer would
    // find only that one, which after an overflow is counted while it is being written over, and would bring it torn.
    const bool ready = status.IsRunning() && status.HasAvailableInputFrame() && m_owner.callback;
    const CComPtr<IKXFrame> frame = ready ? m_frames->Next(m_owner.audioEnabled && m_hasSound) : nullptr;
    if (!frame) return WaitForInterrupt();
    m_hasDelivered = true;
    m_owner.callback->OnFrameReady(frame.Get(), S_OK, {});
}

// The board is locked anew for the format that comes, before any frame store takes it: one that cannot run beside the
// other channels would change theirs. Refused, the capture delivers nothing, as without a signal, and its detection
// follows again once the input or the board allows.
void RunningInput::FollowChange(const InputSignal& _signal) {
    KX_LOG(kLogTrace, L"GetInputVideoFormat again - ntvFormat=%d", _signal.format);
    m_frames.reset();
    KX_BOARD_TRY(m_board.card.AutoCirculateStop(m_plan->Lead(), true));
    m_formatLock.Release();
    if (FAILED(SetInput(_signal)) || !m_plan) return DropInput();
    KX_ASSERT_TEXT(SUCCEEDED(SetupAndStartAutoCirculate()), "ajaSts == AJA_STATUS_SUCCESS");
}

RunningInput::Input RunningInput::UpdateVidProps(InputSignal& _signal) const {
    _signal = ReadInputSignal(m_board, m_request, m_plan->signal.source);
    KX_LOG(kLogTrace, L"m_bSquareFormat=%d", m_plan->layout != InputPlan::Layout::Single);
    const std::optional<StoreState> store = ReadStoreState();
    KX_LOG(kLogTrace, L"vidFormat=%d, m_videoFormat=%d, vidFormatNTV=%d, pixFormat=%d, m_pixelFormat=%d",
           _signal.format, m_plan->format, store.value_or(StoreState()).format,
           store.value_or(StoreState()).pixelFormat, m_plan->pixelFormat);
    const bool lost = _signal.format == NTV2_FORMAT_UNKNOWN;
    const bool storeChanged = store && m_storeState && store != m_storeState;
    if (!lost && (_signal != m_plan->signal || storeChanged)) {
        KX_LOG(kLogTrace, L"1");  // Input::Changed
        return Input::Changed;
    }
    const Input input = lost ? Input::Lost : Input::Unchanged;
    KX_LOG(kLogTrace, L"return=%d", static_cast<int>(input));
    return input;
}

std::optional<RunningInput::StoreState> RunningInput::ReadStoreState() const {
    StoreState state;
    const bool known = m_board.card.GetVideoFormat(state.format, m_plan->Lead()) &&
                       m_board.card.GetFrameBufferFormat(m_plan->Lead(), state.pixelFormat);
    return known ? std::optional(state) : std::nullopt;
}

// Back to detection, holding no more than the start took.
void RunningInput::DropInput() {
    const bool mayCirculate = m_formatLock || m_plan;
    m_frames.reset();
    m_plan.reset();
    if (mayCirculate) KX_BOARD_TRY(m_board.card.AutoCirculateStop(m_board.Channel(), true));
    HoldOnly({}, {});
    m_setup.reset();
    m_formatLock.Release();
}

// A wait that the board refuses comes back at once, and must not make the thread spin.
void RunningInput::WaitForInterrupt() const {
    if (!m_board.card.WaitForInputVerticalInterrupt(m_plan->Lead(), 1)) m_thread.WaitForStop(kAfterFailedWaitMs);
}

}  // namespace kx
