// CNTV2Card: moving a frame between the host and a ring. The picture is copied outside the rig's lock.
#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "boards/call.h"
#include "boards/pixels.h"
#include "ntv2formatdescriptor.h"

using namespace ntv2sim;

namespace {

constexpr LWord kNoFrame = -1;
constexpr uint8_t kPacketStart = 0xFF;
constexpr size_t kPacketCountAt = 5;
constexpr size_t kPacketOverhead = 7;

std::span<uint8_t> BytesOf(const NTV2Buffer& _buffer) {
    return {static_cast<uint8_t*>(_buffer.GetHostPointer()), _buffer.GetByteCount()};
}

// What a transfer needs to know once the lock is left.
struct Job {
    World* world = nullptr;
    Board* board = nullptr;
    Channel* channel = nullptr;
    Circulation* engine = nullptr;  // the one of the frame store's mode
    ChannelStatus ring;
    uint64_t generation = 0;
    NTV2VideoFormat format = NTV2_FORMAT_UNKNOWN;
    NTV2FrameBufferFormat layout = NTV2_FBF_INVALID;
    size_t pictureAt = 0;  // behind the VANC lines
    size_t frameBytes = 0;
    size_t writeBytes = 0;
    AudioSystemState audio;
    bool movePicture = false;
    bool isIp = false;

    bool HasAudio() const { return NTV2_IS_VALID_AUDIO_SYSTEM(ring.audioSystem); }
    bool HasPackets() const { return (ring.options & AUTOCIRCULATE_WITH_ANC) != 0; }
};

Job Describe(const Call& _call, NTV2Channel _channel) {
    Board& board = _call.GetBoard();
    Job job;
    job.world = &_call.GetWorld();
    job.board = &board;
    job.channel = &board.channels[_channel];
    job.engine = &board.Reached(_channel);
    job.ring = job.engine->Status();
    job.generation = job.engine->Generation();
    job.format = RasterOf(board.Format(_channel)).canonical;
    job.layout = board.state.channels[_channel].pixelFormat;
    const NTV2FormatDescriptor frame(job.format, job.layout, board.VancMode(_channel));
    job.pictureAt = size_t{frame.GetFirstActiveLine()} * frame.GetBytesPerRow();
    job.frameBytes = frame.GetTotalBytes();
    job.writeBytes = GetVideoWriteSize(job.format, job.layout, board.VancMode(_channel));
    job.audio = job.HasAudio() ? board.state.audio[job.ring.audioSystem] : AudioSystemState();
    job.movePicture = job.world->movePictures;
    job.isIp = NTV2DeviceCanDo2110(board.model);
    return job;
}

bool Check(Call& _call, const Job& _job, const AUTOCIRCULATE_TRANSFER& _transfer) {
    const size_t video = _transfer.acVideoBuffer.GetByteCount();
    const size_t audio = _transfer.acAudioBuffer.GetByteCount();
    const Circulation& ring = *_job.engine;
    if (!_call.Requires(video == 0 || _transfer.acInVideoDMAOffset + video <= _job.writeBytes,
                        "the video is larger than the frame")) {
        return false;
    }
    if (!_job.ring.input) {
        // The driver takes sound of any size, and writes it where the last transfer's ended.
        const size_t wrap = AudioPlayback::WrapBytes(_job.audio.bufferSize);
        return _call.Requires(ring.HasRoom(), "the ring is full") &&
               _call.Requires(!_job.HasAudio() || audio <= wrap, "the audio is larger than the system's buffer");
    }
    // Without a frame ready the driver moves the ring's first one, and any audio buffer is taken.
    return _call.Requires(video == 0 || video >= _job.frameBytes - _job.pictureAt,
                          "the picture is larger than the video buffer");
}

// The part of the board's frame that the host's video buffer covers.
std::span<uint8_t> Covered(std::span<uint8_t> _frame, const AUTOCIRCULATE_TRANSFER& _transfer) {
    const auto rest = _frame.subspan(std::min<size_t>(_transfer.acInVideoDMAOffset, _frame.size()));
    return rest.first(std::min<size_t>(_transfer.acVideoBuffer.GetByteCount(), rest.size()));
}

bool CoversPicture(const Job& _job, const AUTOCIRCULATE_TRANSFER& _transfer) {
    return _transfer.acInVideoDMAOffset == _job.pictureAt &&
           _job.pictureAt + _transfer.acVideoBuffer.GetByteCount() >= _job.frameBytes;
}

// The whole frame as it lies in the board's memory, VANC lines included.
WrittenFrame WriteFrame(const Job& _job, const AUTOCIRCULATE_TRANSFER& _transfer) {
    const std::shared_ptr<uint8_t[]> memory = _job.world->pool->Take(_job.frameBytes);
    const std::span frame(memory.get(), _job.frameBytes);
    if (!CoversPicture(_job, _transfer)) {
        Render(Picture::Black(_job.format, IsRGBFormat(_job.layout)), _job.layout, frame.subspan(_job.pictureAt));
    }
    const auto covered = Covered(frame, _transfer);
    std::memcpy(covered.data(), _transfer.acVideoBuffer.GetHostPointer(), covered.size());
    return {memory, _job.frameBytes, _job.format, _job.layout, _job.pictureAt};
}

Picture PictureOf(const WrittenFrame& _frame) {
    return StoredPicture(_frame.format, _frame.layout, {_frame.bytes, _frame.bytes.get() + _frame.pictureAt});
}

void ReadPicture(const Job& _job, Picture _picture, const AUTOCIRCULATE_TRANSFER& _transfer) {
    // The frame store may have been set to something else since the frame came in, or a frame never written on moved.
    if (!_picture || _picture->GetShape() != ShapeOf(_job.format, IsRGBFormat(_job.layout))) {
        _picture = Picture::Black(_job.format, IsRGBFormat(_job.layout));
    }
    const auto host = BytesOf(_transfer.acVideoBuffer);
    if (CoversPicture(_job, _transfer)) {
        Render(_picture, _job.layout, host.first(_job.frameBytes - _job.pictureAt));
        return;
    }
    std::vector<uint8_t> frame(_job.frameBytes);
    Render(_picture, _job.layout, std::span(frame).subspan(_job.pictureAt));
    std::ranges::copy(Covered(frame, _transfer), host.begin());
}

// The inserter sends packets up to the first byte that begins none.
std::vector<uint8_t> WholePackets(std::span<const uint8_t> _buffer) {
    size_t end = 0;
    while (end + kPacketOverhead <= _buffer.size() && _buffer[end] == kPacketStart &&
           end + kPacketOverhead + _buffer[end + kPacketCountAt] <= _buffer.size()) {
        end += kPacketOverhead + _buffer[end + kPacketCountAt];
    }
    return {_buffer.data(), _buffer.data() + end};
}

// Gives the count that the transfer reports, which may be more than the buffer could take, and need not be the size
// of the packets that the frame's memory holds.
ULWord ReadPackets(const Job& _job, const std::vector<uint8_t>& _packets, size_t _count, std::span<uint8_t> _buffer) {
    if (_job.isIp) std::ranges::fill(_buffer, uint8_t{0});
    std::copy_n(_packets.begin(), std::min(_packets.size(), _buffer.size()), _buffer.begin());
    return _job.isIp ? 0 : static_cast<ULWord>(_count);
}

RingFrame FromHost(const Job& _job, const AUTOCIRCULATE_TRANSFER& _transfer, std::optional<WrittenFrame>& _written) {
    RingFrame frame;
    if (_job.movePicture && _transfer.acVideoBuffer) {
        _written = WriteFrame(_job, _transfer);
        frame.picture = PictureOf(*_written);
    }
    if (const auto audio = BytesOf(_transfer.acAudioBuffer); _job.HasAudio()) {
        frame.audio = {_job.audio.channels, _job.audio.rate, {}};
        frame.sound.assign(audio.begin(), audio.end());
    }
    const bool twoFields = !NTV2_IS_PROGRESSIVE_STANDARD(GetNTV2StandardFromVideoFormat(_job.format));
    if (_job.HasPackets()) {
        frame.ancillary[0] = WholePackets(BytesOf(_transfer.acANCBuffer));
        frame.ancillary[1] = WholePackets(twoFields ? BytesOf(_transfer.acANCField2Buffer) : std::span<uint8_t>());
    }
    const auto slots = BytesOf(_transfer.acOutputTimeCodes);
    std::copy_n(reinterpret_cast<const NTV2_RP188*>(slots.data()),
                std::min(slots.size() / sizeof(NTV2_RP188), frame.timecodes.size()), frame.timecodes.begin());
    // The SDK spreads a default timecode over all slots.
    if (const NTV2_RP188 all = frame.timecodes[NTV2_TCINDEX_DEFAULT]; all.IsValid()) {
        std::fill_n(frame.timecodes.begin(), twoFields ? NTV2_MAX_NUM_TIMECODE_INDEXES : NTV2_TCINDEX_SDI1_2, all);
    }
    return frame;
}

void ToHost(const Job& _job, const RingFrame& _frame, const std::array<size_t, 2>& _packetBytes,
            AUTOCIRCULATE_TRANSFER& _transfer) {
    AUTOCIRCULATE_TRANSFER_STATUS& status = _transfer.acTransferStatus;
    if (_job.movePicture && _transfer.acVideoBuffer) ReadPicture(_job, _frame.picture, _transfer);
    // The driver gives the frame's whole audio size, whatever the buffer could take.
    const auto audio = std::as_bytes(std::span(_frame.audio.samples));
    status.acAudioTransferSize = _transfer.acAudioBuffer ? static_cast<ULWord>(audio.size()) : 0;
    std::copy_n(audio.begin(), std::min<size_t>(audio.size(), _transfer.acAudioBuffer.GetByteCount()),
                static_cast<std::byte*>(_transfer.acAudioBuffer.GetHostPointer()));
    status.acAncTransferSize = ReadPackets(_job, _frame.ancillary[0], _packetBytes[0], BytesOf(_transfer.acANCBuffer));
    status.acAncField2TransferSize =
        ReadPackets(_job, _frame.ancillary[1], _packetBytes[1], BytesOf(_transfer.acANCField2Buffer));
    for (size_t slot = 0; slot < _frame.timecodes.size(); ++slot) {
        status.acFrameStamp.SetInputTimecode(static_cast<NTV2TCIndex>(slot), _frame.timecodes[slot]);
    }
}

void Report(const Circulation& _ring, AUTOCIRCULATE_TRANSFER_STATUS& _status) {
    const ChannelStatus ring = _ring.Status();
    _status.acState = ring.state;
    _status.acBufferLevel = ring.level;
    _status.acFramesProcessed = ring.processed;
    _status.acFramesDropped = ring.dropped;
}

}  // namespace

bool CNTV2Card::AutoCirculateTransfer(NTV2Channel _channel, AUTOCIRCULATE_TRANSFER& _transfer) {
    AUTOCIRCULATE_TRANSFER_STATUS& status = _transfer.acTransferStatus;
    status.acTransferFrame = kNoFrame;
    Job job;
    RingFrame frame;
    std::optional<WrittenFrame> written;
    std::array<size_t, 2> packetBytes{};
    {
        Call call(*this, __func__);
        if (!call.Needs(Widget::FrameStore, _channel)) return false;
        job = Describe(call, _channel);
        Circulation& ring = *job.engine;
        if (ring.IsStopped() || (ring.IsInput() && !ring.GivesFrames())) {
            return true;  // as the driver does: only the frame number tells that nothing was moved
        }
        if (!Check(call, job, _transfer)) return false;
        if (ring.IsInput()) status.acTransferFrame = ring.Take(frame, packetBytes);
    }

    if (job.ring.input) {
        ToHost(job, frame, packetBytes, _transfer);
    } else {
        frame = FromHost(job, _transfer, written);
    }

    const World::Visit visit(*job.world);
    Circulation& ring = *job.engine;
    if (!job.ring.input && ring.Generation() == job.generation && ring.HasRoom()) {
        status.acTransferFrame = ring.Put(std::move(frame));
        if (written) job.board->memory.Write(status.acTransferFrame * job.board->FrameBytes(_channel), *written);
    }
    Report(ring, status);
    job.world->NoteTransfer(*job.channel, ring);
    return true;
}

// As AJA's SDK: frame numbers count in frames of the frame store's size, and the bytes go from the frame's first on.
// They are copied before the rig's lock is taken.
bool CNTV2Card::DMAWriteFrame(ULWord _frame, const ULWord* _buffer, ULWord _bytes, NTV2Channel _channel) {
    std::shared_ptr<uint8_t[]> memory;
    if (_buffer != nullptr && _bytes > 0 && m_handle->world) {
        memory = m_handle->world->pool->Take(_bytes);
        std::memcpy(memory.get(), _buffer, _bytes);
    }
    Call call(*this, __func__);
    if (!call.Needs(Widget::FrameStore, _channel)) return false;
    Board& board = call.GetBoard();
    if (!call.Requires(memory != nullptr, "nothing to write") ||
        !call.Requires(_frame < static_cast<ULWord>(board.FramesInMemory(_channel)), "beyond the board's memory") ||
        !call.Requires(_bytes <= board.FrameBytes(_channel), "larger than the frame")) {
        return false;
    }
    const Reading reading = board.ReadingOf(_channel);
    const NTV2FormatDescriptor layout(reading.format, reading.layout, reading.vancMode);
    board.memory.Write(_frame * board.FrameBytes(_channel),
                       {memory, _bytes, reading.format, reading.layout,
                        size_t{layout.GetFirstActiveLine()} * layout.GetBytesPerRow()});
    return true;
}
