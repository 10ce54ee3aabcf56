#include "playout/running_output.h"

#include <algorithm>
#include <cmath>

#include "aja/board_call.h"
#include "aja/format_maps.h"
#include "com/apartment.h"
#include "media/media_text.h"
#include "playout/cue_inserter.h"
#include "playout/output_setup.h"
#include "playout/playout_settings.h"
#include "runtime/frames.h"

#include <ntv2utils.h>

namespace kx {
namespace {

constexpr int kBufferMinWhenMissing = 2;
constexpr int kLeastOnBoard = 2;
// In interrupts after the first frame, which come for each field: a host that plays in time sends its second within
// one frame.
constexpr int kLongestWaitForASecondFrame = 4;
constexpr DWORD kAfterFailedWaitMs = 1;

// What goes wrong in one part of a frame is logged, and the rest of the frame still plays.
template <class Work>
void TryPart(const wchar_t* _part, Work _work) {
    const HRESULT result = ComBoundary(_work);
    if (FAILED(result)) KX_LOG(kLogError, L"The %ws of a frame FAILED hr=%08X", _part, result);
}

// The second field has as many lines above its picture as the first.
ULWord Field2StartLine(NTV2Standard _standard) {
    const NTV2SmpteLineNumber lines(_standard);
    return lines.smpteSecondActiveLine - lines.smpteFirstActiveLine + 1;
}

// As AJA's driver: a picture whose standard is not progressive, and that is not of level B, interrupts at each field,
// and the engine acts at the first only.
bool InterruptsPerField(NTV2VideoFormat _format) {
    return !NTV2_IS_PROGRESSIVE_STANDARD(GetNTV2StandardFromVideoFormat(_format)) && !IsVideoFormatB(_format);
}

}  // namespace

RunningOutput::RunningOutput(const BoardChannel& _board, OutputPlan _plan, OutputOwner _owner,
                             const IpConfig& _ipConfig)
    : m_board(_board),
      m_owner(std::move(_owner)),
      m_boardTurn(std::in_place, _board.name),
      m_claim(_board, std::move(_plan), *m_owner.props, _ipConfig),
      m_frameRate(NTV2Format2FrameRate(m_claim.Plan().format.video, RateFolding::Exact)),
      m_outputsVanc(OutputsVanc(m_claim.Plan(), *m_owner.props)),
      m_slot(std::make_shared<FrameSlot>(m_claim.AudioFormat(), m_frameRate, m_owner.props)),
      m_timecode(_board.model, m_claim.Plan(), m_frameRate),
      m_interruptsPerField(InterruptsPerField(m_claim.Plan().format.video)) {
    if (!m_transfer.acANCBuffer.Allocate(kAncBufferBytes) || !m_transfer.acANCField2Buffer.Allocate(kAncBufferBytes))
        Throw(E_OUTOFMEMORY);
    m_owner.statistics.Stat_Reset();
    ThrowIfFailed(m_thread.Start([this] { RunThread(); }));
    m_claim.Keep();
    m_boardTurn.reset();
}

RunningOutput::~RunningOutput() {
    m_thread.RequestStop();
    if (m_slot->Close()) KX_LOG(kLogWarning, L"(%ws) - stopped with a frame NOT SENT", m_board.name.deviceName.c_str());
    m_thread.Stop();
    // Before the claim stops a 4K ring: on the subscription, an interrupt that came since the thread's last wait would
    // end the SDK's wait in the stop at once, and it would abort the ring in the middle of the frame's sound. Without
    // one the SDK sleeps for longer than a frame, and the driver ends the ring at its next first field.
    ComBoundary([this] { m_board.card.UnsubscribeOutputVerticalEvent(m_board.Channel()); });
    if (m_lastPicture && m_claim.Plan().layout == OutputPlan::Layout::Single) {
        TryPart(L"last picture", [this] {
            SendLastPictureWithoutPackets();
            // What the host sent before a stop that came first goes on air too.
            if (!m_ringStarted) m_ringStarted = KX_BOARD_TRY(m_board.card.AutoCirculateStart(m_board.Channel()));
        });
    }
    BoardStartLock::TakeForStop(m_boardTurn, m_board.name);
}

bool RunningOutput::Plays(const OutputFormat& _format) const {
    AUTOCIRCULATE_STATUS status;
    const bool stopped =
        m_board.card.AutoCirculateGetStatus(m_board.Channel(), status) && (status.IsStopped() || status.IsStopping());
    return !stopped && _format == m_claim.Plan().format;
}

void RunningOutput::RunThread() {
    const MultithreadedApartment apartment;
    KX_ASSERT_TEXT(apartment.IsJoined(), "hr == ((HRESULT)0L)");
    // Not in the constructor, whose failure would leave nobody to unsubscribe.
    m_subscribed = m_board.card.SubscribeOutputVerticalEvent(m_board.Channel());
    while (m_thread.IsWanted()) {
        const HRESULT result = ComBoundary([this] { FeedBoard(); });
        // A stop ends the wait for the board's record.
        if (SUCCEEDED(result) || (result == E_ABORT && !m_thread.IsWanted())) continue;
        KX_LOG(kLogError, L"(%ws, Ch:%d) - a pass of the playout FAILED hr=%08X", m_board.name.deviceName.c_str(),
               m_board.Channel(), result);
        m_thread.WaitForStop(kAfterFailedWaitMs);
    }
}

void RunningOutput::FeedBoard() {
    AUTOCIRCULATE_STATUS status;
    const bool known = KX_BOARD_TRY(m_board.card.AutoCirculateGetStatus(m_board.Channel(), status));
    if (known) AskForLtcOutputs(status);
    if (known) FollowSoundRestart(status);
    if (known && !m_ringStarted && !WantsFrame(status)) return FillBeforeTheStart(status);
    if (!known || !WantsFrame(status)) {
        WaitForInterrupt(status);
        return;
    }
    // Until the first transfer nothing is on air, and the thread waits for the host. From then on it sees each
    // interrupt, whether the host keeps ahead of the board or puts each frame just in time; only a put that already
    // waits for the place is waited for, so that a host that keeps ahead fills the ring.
    const bool followsInterrupts = m_lastPicture != nullptr;
    const std::optional<PlayableFrame> frame = followsInterrupts ? m_slot->TryTake() : m_slot->Take();
    if (frame) {
        KX_LOG(kLogTrace, L"SEND FRAME Step:%s Status:%d Output Avail:%d Buffers:%d Dropped:%d Played:%d",
               StepTimes().c_str(), status.GetState(), status.GetNumAvailableOutputFrames(), status.GetBufferLevel(),
               status.GetDroppedFrameCount(), status.GetProcessedFrameCount());
        return OnNextFrame(*frame, status.GetDroppedFrameCount());
    }
    if (!followsInterrupts || !m_thread.IsWanted()) return;
    if (!m_ringStarted) return FillBeforeTheStart(status);
    // A transfer goes on air at the second interrupt. With one frame left and nothing new when the board is about to
    // choose its next frame, the ring would run dry, and the board would repeat its last frame with that frame's
    // packets: the last picture goes once more without them. A frame that the host stores meanwhile is taken in the
    // next pass, behind it.
    if (status.GetBufferLevel() <= 1 && BoardChoosesAtTheNextInterrupt() && SendLastPictureWithoutPackets()) return;
    WaitForInterrupt(status);
}

// The board chooses its next frame at a frame's first interrupt. In the first field of an interlaced picture a host
// that plays in time still has a field to send its frame. The field is the board's own, so a thread that wakes late
// sees where the board is. Without multi-format mode AJA's driver follows the first channel's field.
bool RunningOutput::BoardChoosesAtTheNextInterrupt() const {
    if (!m_interruptsPerField) return true;
    const NTV2Channel timing = m_claim.IsMultiformat() ? m_board.Channel() : NTV2_CHANNEL1;
    NTV2FieldID field = NTV2_FIELD_INVALID;
    return !KX_BOARD_TRY(m_board.card.GetOutputFieldID(timing, field)) || field != NTV2_FIELD0;
}

// A ring started before its first frames would put on air whatever the memory of its start frame holds, and AJA's
// driver would then start the sound late and out of step with the pictures; one started with a single frame does the
// same when the second comes after the first interrupt. So the ring starts once two frames are on the board. A repeat
// would put every later picture of a fractional rate on another step of the board's sound cadence than the host's,
// so only a host that sends no second frame for some interrupts gets its last picture once more, without packets and
// in silence, as a host that is late gets it.
// Not after a wait that the board did not answer: its interrupt may be just coming, and with it the board's first
// choice, before the host has had a frame's time to send its third.
void RunningOutput::FillBeforeTheStart(const AUTOCIRCULATE_STATUS& _status) {
    if (_status.GetBufferLevel() >= kLeastOnBoard && !m_lastWaitUnanswered) return StartRing(_status);
    if (m_interruptsBeforeTheStart >= kLongestWaitForASecondFrame && SendLastPictureWithoutPackets()) return;
    if (WaitForInterrupt(_status)) ++m_interruptsBeforeTheStart;
}

// A ring that the board does not start is tried again after an interrupt.
void RunningOutput::StartRing(const AUTOCIRCULATE_STATUS& _status) {
    m_ringStarted = KX_BOARD_TRY(m_board.card.AutoCirculateStart(m_board.Channel()));
    if (!m_ringStarted) WaitForInterrupt(_status);
}

// A ring that ran dry since the last transfer has had AJA's driver stop its sound and ask for a restart: the next
// transfer's sound is written at the start of the audio buffer, and played from there once its picture goes on air.
void RunningOutput::FollowSoundRestart(const AUTOCIRCULATE_STATUS& _status) {
    if (m_droppedAtLastTransfer && _status.GetDroppedFrameCount() > *m_droppedAtLastTransfer) m_slot->StartSoundAgain();
}

// Frames that the board dropped after the count that the block followed, while the thread waited for the host's frame
// or made the transfer, have it start its sound again with this transfer, from its picture's start. So the ring is
// looked at once more just before it: the block is then cut again from its frame's first sample. Gives the count that
// the block follows.
ULWord RunningOutput::FollowDropsSinceTheCut(ULWord _droppedBefore, std::span<uint8_t>& _audio) {
    AUTOCIRCULATE_STATUS status;
    if (!m_droppedAtLastTransfer || !KX_BOARD_TRY(m_board.card.AutoCirculateGetStatus(m_board.Channel(), status)) ||
        status.GetDroppedFrameCount() <= _droppedBefore) {
        return _droppedBefore;
    }
    _audio = m_slot->CutSoundAgain();
    return status.GetDroppedFrameCount();
}

// The count that the transfer tells, so that a frame dropped while it was made is not taken for one after it. One
// dropped after the count that the block followed, between the last look at the ring and the transfer, has the board
// play this block from its picture's start with the samples in hand before it: the next block lets go of as many, and
// follows the cadence from its second step.
void RunningOutput::NoteTransfer(ULWord _droppedBefore) {
    const ULWord dropped = m_transfer.GetTransferStatus().acFramesDropped;
    if (m_droppedAtLastTransfer && dropped > _droppedBefore) m_slot->StartSoundAgain(1);
    m_droppedAtLastTransfer = dropped;
}

// A playout that does not have them asks again after each second of frames played, so that they go on when the one
// that had them stops.
void RunningOutput::AskForLtcOutputs(const AUTOCIRCULATE_STATUS& _status) {
    const ULWord played = _status.GetProcessedFrameCount();
    if (m_drivesLtc || played < m_nextLtcRequest) return;
    m_nextLtcRequest = played + static_cast<ULWord>(std::ceil(GetFramesPerSecond(m_frameRate)));
    m_drivesLtc = m_claim.TakeLtcOutputs(m_thread.StopEvent());
    if (m_drivesLtc) m_timecode.DriveLtc(m_transfer);
}

// A transfer goes on air at the second interrupt, so with fewer than two frames on the board it would show each
// picture twice, with its packets.
bool RunningOutput::WantsFrame(const AUTOCIRCULATE_STATUS& _status) const {
    const int wanted =
        std::max(m_owner.props->GetAttribute<int>(kBufferMinProperty, kBufferMinWhenMissing), kLeastOnBoard);
    return _status.CanAcceptMoreOutputFrames() && _status.GetBufferLevel() < static_cast<ULWord>(wanted);
}

// A wait that the board refuses comes back at once, and must not make the thread spin. True when an interrupt came.
bool RunningOutput::WaitForInterrupt(const AUTOCIRCULATE_STATUS& _status) {
    if (!m_subscribed) m_subscribed = m_board.card.SubscribeOutputVerticalEvent(m_board.Channel());
    const int64_t start = m_clock.GetTime();
    const bool interrupted = m_subscribed && m_board.card.WaitForOutputVerticalInterrupt(m_board.Channel(), 1);
    if (!interrupted) m_thread.WaitForStop(kAfterFailedWaitMs);
    m_lastWaitUnanswered = m_subscribed && !interrupted;
    KX_LOG(kLogTrace, L"WAIT VSYNC (Time:%ws) Step:%s Status:%d Output Avail:%d Dropped:%d Played:%d",
           Time2Str(m_clock.GetTime() - start).c_str(), StepTimes().c_str(), _status.GetState(),
           _status.GetNumAvailableOutputFrames(), _status.GetDroppedFrameCount(), _status.GetProcessedFrameCount());
    return interrupted;
}

void RunningOutput::OnNextFrame(const PlayableFrame& _frame, ULWord _droppedBefore) {
    CComPtr<IKXFrame> fill;
    if (m_claim.Plan().keying.SendsFill() && _frame.info.props.video.fourCC == kFourCC_ARGB32) {
        TryPart(L"fill", [&] { fill = MakeFill(*_frame.frame, _frame.pictureBytes); });
    }
    BYTE* picture = fill ? KXFrame_InfoGet(fill.Get()).videoData : nullptr;
    m_transfer.SetVideoBuffer(reinterpret_cast<ULWord*>(picture ? picture : _frame.info.videoData),
                              _frame.pictureBytes);
    // Without multi-format mode another channel's start can put VANC lines above this picture at any time.
    m_transfer.acInVideoDMAOffset = m_board.PictureOffset(m_claim.Plan().format.pixels);

    m_timecode.Insert(_frame.info.time.timecode, m_transfer);
    // Also without packets of our own: on an IP board a failed transfer leaves its timecode there, to be sent for ever.
    m_transfer.acANCBuffer.Fill(ULWord{0});
    m_transfer.acANCField2Buffer.Fill(ULWord{0});
    if (m_outputsVanc) InsertAncillary(_frame);
    std::span<uint8_t> audio = _frame.audio;
    const ULWord dropped = FollowDropsSinceTheCut(_droppedBefore, audio);
    m_transfer.SetAudioBuffer(reinterpret_cast<ULWord*>(audio.data()), static_cast<ULWord>(audio.size()));

    // On a ring that has just been stopped the driver answers true, and names no frame.
    if (m_board.card.AutoCirculateTransfer(m_board.Channel(), m_transfer) &&
        m_transfer.GetTransferStatus().acTransferFrame >= 0) {
        NoteTransfer(dropped);
        m_claim.KickWatchdog();
        m_lastPicture = fill ? fill : _frame.frame;
        m_lastPictureBytes = _frame.pictureBytes;
    } else {
        KX_LOG(kLogError, L"AutoCirculateTransfer() - false");
    }
    TryPart(L"statistics", [&] { UpdateStatistics(*_frame.frame); });
}

// With the timecode of the last transfer, and silence. What went out on the wire goes out once. The ring is looked at
// once the picture's offset is read, so that the silence follows the frames dropped up to the transfer, as a frame's
// block does.
bool RunningOutput::SendLastPictureWithoutPackets() {
    m_transfer.SetVideoBuffer(reinterpret_cast<ULWord*>(KXFrame_InfoGet(m_lastPicture.Get()).videoData),
                              m_lastPictureBytes);
    m_transfer.acInVideoDMAOffset = m_board.PictureOffset(m_claim.Plan().format.pixels);
    AUTOCIRCULATE_STATUS status;
    if (!KX_BOARD_TRY(m_board.card.AutoCirculateGetStatus(m_board.Channel(), status)) || status.IsStopped())
        return false;
    if (!status.CanAcceptMoreOutputFrames()) {
        KX_LOG(kLogWarning, L"(%ws) - the ring is full, and its last frame goes on with its packets",
               m_board.name.deviceName.c_str());
        return false;
    }
    FollowSoundRestart(status);
    const std::span<uint8_t> silence = m_slot->Silence();
    m_transfer.SetAudioBuffer(reinterpret_cast<ULWord*>(silence.data()), static_cast<ULWord>(silence.size()));
    m_transfer.acANCBuffer.Fill(ULWord{0});
    m_transfer.acANCField2Buffer.Fill(ULWord{0});
    if (m_board.card.AutoCirculateTransfer(m_board.Channel(), m_transfer)) {
        NoteTransfer(status.GetDroppedFrameCount());
        return true;
    }
    KX_LOG(kLogError, L"AutoCirculateTransfer() - false");
    return false;
}

void RunningOutput::InsertAncillary(const PlayableFrame& _frame) {
    AJAAncillaryList packets;
    TryPart(L"captions",
            [&] { m_owner.captions.EmbeddCC(*_frame.frame, _frame.info, GetFramesPerSecond(m_frameRate), packets); });
    TryPart(L"cue", [&] { EmbeddCue(*_frame.frame, packets); });
    if (packets.CountAncillaryData() == 0) return;
    const NTV2Standard standard = GetNTV2StandardFromVideoFormat(m_claim.Plan().format.video);
    const AJAStatus status = packets.GetTransmitData(m_transfer.acANCBuffer, m_transfer.acANCField2Buffer,
                                                     NTV2_IS_PROGRESSIVE_STANDARD(standard), Field2StartLine(standard));
    if (AJA_FAILURE(status)) KX_LOG(kLogError, L"MRendererAJA2.GetSDITransmitData failed status=%d\n", status);
}

void RunningOutput::UpdateStatistics(IKXFrame& _frame) {
    const XMLParse::XMLNodePtr node = m_owner.props->GetNode(L"stat", XMLParse::Create::Yes);
    m_owner.statistics.Stat_OnFrame(&_frame, node);
    NTV2ReferenceSource reference = NTV2_REFERENCE_INVALID;
    m_board.card.GetReference(reference);
    node->SetAttribute(L"ntv2.ref-in", NTV2RefSource2Str(reference));
    node->SetAttribute(L"ntv2.ref-in_format", NTV2Format2Str(m_board.card.GetReferenceVideoFormat()));
}

// For the log: the time since the last such line, and since the start.
std::wstring RunningOutput::StepTimes() {
    const int64_t now = m_clock.GetTime();
    return Time2Str(now - std::exchange(m_lastStep, now)) + L'/' + Time2Str(now);
}

}  // namespace kx
