#include "capture/input_frames.h"

#include <algorithm>

#include "aja/board_call.h"
#include "aja/format_maps.h"
#include "base/clock.h"
#include "base/numbers.h"
#include "capture/anc_items.h"
#include "capture/caption_items.h"
#include "capture/capture_settings.h"
#include "media/aud_props.h"
#include "media/media_text.h"
#include "media/video_props.h"
#include "runtime/factory.h"
#include "runtime/frames.h"

#include <ntv2devicefeatures.h>
#include <ntv2utils.h>

namespace kx {
namespace {

constexpr ULWord kAudioBufferBytes = 410'624;

std::vector<ULWord> Words(ULWord _bytes) {
    return std::vector<ULWord>(_bytes / sizeof(ULWord));
}

}  // namespace

InputFrames::InputFrames(const BoardChannel& _board, const InputPlan& _plan, const AudProps& _audio,
                         XMLParse::XMLNodePtr _props, bool _afterGap)
    : m_board(_board),
      m_props(std::move(_props)),
      m_source(_plan.signal.source),
      m_pixelFormat(_plan.pixelFormat),
      m_timecodeFormat(NTV2FrameRate2TimecodeFormat(NTV2Format2FrameRate(_plan.format, RateFolding::Exact))),
      m_format{.video = _plan.video, .audio = _audio, .locked = 1},
      m_pictureBytes(VidProps_BufferSize(_plan.video)),
      m_readsAncillary(!NTV2_INPUT_SOURCE_IS_HDMI(m_source) && m_props->GetAttribute<bool>(kCaptureCcProperty)),
      m_audio(Words(kAudioBufferBytes)),
      m_ancField1(Words(kAncBufferBytes)),
      m_ancField2(Words(kAncBufferBytes)),
      m_times(_plan.video.rate),
      m_lostAFrame(_afterGap) {
    m_transfer.SetFrameBufferFormat(m_pixelFormat);
    m_transfer.SetAncBuffers(m_ancField1.data(), kAncBufferBytes, m_ancField2.data(), kAncBufferBytes);
}

CComPtr<IKXFrame> InputFrames::Next(bool _withAudio) {
    AVProps format = m_format;
    if (!_withAudio) format.audio = {};
    CComPtr<IKXFrame> frame = CreateFrame(format);
    // The factory has told of a missing runtime once, and each get answers so.
    if (!frame && !KXFactory_Get()) return nullptr;
    const MFrameInfo info = KXFrame_InfoGet(frame.Get());
    if (!KX_ASSERT_TEXT(info.videoData && info.videoBytes >= m_pictureBytes, "cpMFFrame")) return nullptr;

    // From the transfer on, the frame is lost unless all goes well.
    bool isBreak = std::exchange(m_lostAFrame, true);
    if (!Transfer(info.videoData, _withAudio)) return nullptr;
    const DropNews news = FollowDrops();
    isBreak = news.isBreak || isBreak;
    Describe(*frame, format, isBreak);
    m_lostAFrame = false;

    // The picture is worth having without them.
    const bool readsAncillary = m_readsAncillary && !news.packetsSpoilt;
    if (m_readsAncillary && news.packetsSpoilt) {
        KX_LOG(kLogTrace, L"(%ws) - ancillary data of a frame beside an overflow is left out",
               m_board.name.deviceName.c_str());
    }
    const HRESULT attached = readsAncillary ? ComBoundary([&] { AttachAncillary(*frame); }) : S_OK;
    if (FAILED(attached))
        KX_LOG(kLogError, L"(%ws) - ancillary data of a frame is LOST hr=%08X", m_board.name.deviceName.c_str(),
               attached);
    return frame;
}

CComPtr<IKXFrame> InputFrames::CreateFrame(const AVProps& _format) const {
    IKXFactory* factory = KXFactory_Get();
    CComPtr<IUnknown> object;
    if (factory) factory->FrameCreate(&_format, 0, 0, 0, object.Put(), CComBSTR(L"no_fill=true gpu=false").Get());
    return Query<IKXFrame>(object);
}

bool InputFrames::Transfer(BYTE* _picture, bool _withAudio) {
    m_transfer.SetVideoBuffer(reinterpret_cast<ULWord*>(_picture), m_pictureBytes);
    m_transfer.SetAudioBuffer(_withAudio ? m_audio.data() : nullptr, _withAudio ? kAudioBufferBytes : 0);
    if (m_readsAncillary) m_transfer.acInVideoDMAOffset = m_board.PictureOffset(m_pixelFormat);

    // On a channel that has just been stopped the driver answers true, and names no frame.
    const bool moved = KX_BOARD_TRY(m_board.card.AutoCirculateTransfer(m_board.Channel(), m_transfer)) &&
                       m_transfer.GetTransferStatus().acTransferFrame >= 0;
    KX_LOG(kLogTrace, L"m_inputChannel:%d", m_board.Channel());
    return moved;
}

// AJA's driver tells of a drop at the beginning of the frame that it loses, and counts in the level the frame that
// goes on being written over, which becomes the first after the gap: the last that the level counts. Meanwhile the
// board writes the packets of the frames that it loses into the oldest frame that the host has not fetched, which is
// the one that first tells of the drop, and the frame after the gap holds the packets of the first one lost.
InputFrames::DropNews InputFrames::FollowDrops() {
    const int64_t transfer = m_transfers++;
    DropNews news;
    while (!m_gaps.empty() && m_gaps.front().firstAfter <= transfer) {
        m_droppedBefore += m_gaps.front().frames;
        m_gaps.pop_front();
        news.isBreak = true;
    }
    const AUTOCIRCULATE_TRANSFER_STATUS& status = m_transfer.GetTransferStatus();
    const ULWord dropped = status.GetDroppedFrameCount();
    if (dropped != m_lastDropped) {
        const int64_t level = std::max<int64_t>(status.GetBufferLevel(), 1);
        m_gaps.push_back({transfer + level, dropped - m_lastDropped});
        m_lastDropped = dropped;
        news.packetsSpoilt = true;
    }
    news.packetsSpoilt = news.packetsSpoilt || news.isBreak;
    return news;
}

void InputFrames::Describe(IKXFrame& _frame, const AVProps& _format, bool _isBreak) {
    const int64_t number = m_frameCount++;
    const ULWord audioBytes = std::min(m_transfer.GetCapturedAudioByteCount(), kAudioBufferBytes);
    const int64_t samplesBefore = m_audioSamples;
    m_audioSamples += AudProps_BytesToSamples(_format.audio, audioBytes);

    ThrowIfFailed(_frame.AVPropsSet(&_format, 0));
    if (AudProps_IsValid(_format.audio) && audioBytes != 0) {
        ThrowIfFailed(_frame.AudioPut(&_format.audio, audioBytes, reinterpret_cast<const BYTE*>(m_audio.data())));
    }
    std::optional<CRP188> timecode = ReadTimecode();
    MFrameTime time = m_times.TimeOf(number + m_droppedBefore, timecode ? &*timecode : nullptr, LocalFileTime());
    if (_isBreak) time.flags |= kFrameBreak;
    ThrowIfFailed(_frame.TimeSet(&time));

    const AUTOCIRCULATE_TRANSFER_STATUS& status = m_transfer.GetTransferStatus();
    const int64_t audioTime =
        RoundToInt64(static_cast<double>(samplesBefore) * kTicksPerSecond / m_format.audio.sampleRate);
    KX_LOG(kLogTrace, L"%ws Frame:%I64d TC:%hs Audio:%I64d (Vid:%s Aud:%s A-V:%s) Dropped:%d Buffer:%d Played:%d",
           _isBreak ? L"BREAK" : L"", number, timecode ? timecode->GetRP188CString() : "", samplesBefore,
           Time2Str(time.start).c_str(), Time2Str(audioTime).c_str(), Time2Str(audioTime - time.start).c_str(),
           status.GetDroppedFrameCount(), status.GetBufferLevel(), status.GetProcessedFrameCount());
}

// The transfer brings the timecodes of all SDI inputs, each in the slot of its connector.
std::optional<CRP188> InputFrames::ReadTimecode() const {
    NTV2_RP188 registers;
    if (!NTV2_INPUT_SOURCE_IS_SDI(m_source) ||
        !m_transfer.GetFrameInfo().GetInputTimeCode(registers, NTV2InputSourceToTimecodeIndex(m_source)) ||
        !registers.IsValid()) {
        return std::nullopt;
    }
    return CRP188(registers, m_timecodeFormat);
}

void InputFrames::AttachAncillary(IKXFrame& _frame) const {
    // Behind the bytes of this transfer lie those of earlier ones, except on an IP board, which tells no count.
    const ULWord fresh = NTV2DeviceCanDo2110(m_board.model) ? kAncBufferBytes : m_transfer.GetCapturedAncByteCount();
    const std::span bytes(reinterpret_cast<const uint8_t*>(m_ancField1.data()), std::min(fresh, kAncBufferBytes));
    if (bytes.empty()) return;

    if (m_props->GetAttribute<bool>(kCaptureCcProperty)) ExtractClosedCaptionData(bytes, _frame);
    const AncSpaces wanted{m_props->GetAttribute<bool>(kCaptureVancProperty),
                           m_props->GetAttribute<bool>(kCaptureHancProperty)};
    if (wanted.vanc || wanted.hanc) ReadAndEmbeddANC(bytes, wanted, _frame);
}

}  // namespace kx
