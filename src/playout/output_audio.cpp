#include "playout/output_audio.h"

#include "aja/board_channel.h"
#include "com/error.h"
#include "log/log.h"

#include <ntv2utils.h>

#include <algorithm>
#include <utility>

namespace kx {
namespace {

// At fractional rates the sample counts repeat after five frames.
constexpr uint32_t kCadenceFrames = 5;

}  // namespace

// The sample in hand covers a host whose frames are cut one sample apart from the board's.
OutputAudio::OutputAudio(const AudProps& _boardFormat, NTV2FrameRate _frameRate, XMLParse::XMLNodePtr _props)
    : m_frameRate(_frameRate), m_props(std::move(_props)) {
    ThrowIfFailed(m_audBuffer.Init(_boardFormat));
    ThrowIfFailed(m_audBuffer.PutAudio(_boardFormat, nullptr, AudProps_BlockSize(_boardFormat), false));
    m_earlier = m_audBuffer.SamplesCount();
    KX_LOG(kLogTrace, L"m_audBuffer.PutAudio buffer=%d", m_earlier);
}

// The samples of a cadence's next frame, which at fractional rates differ from frame to frame.
int OutputAudio::CountOf(uint32_t& _cadenceFrame) const {
    const NTV2AudioRate rate =
        m_audBuffer.Format().sampleRate == SamplesPerSecond(NTV2_AUDIO_96K) ? NTV2_AUDIO_96K : NTV2_AUDIO_48K;
    const auto count = static_cast<int>(GetAudioSamplesPerFrame(m_frameRate, rate, _cadenceFrame));
    _cadenceFrame = (_cadenceFrame + 1) % kCadenceFrames;
    return count;
}

std::span<uint8_t> OutputAudio::Next() {
    LetGoOfEarlierFrames();
    m_earlierInBlock = m_earlier;
    const int need = CountOf(m_cadenceFrame);
    const int have = m_audBuffer.SamplesCount();
    KX_LOG(kLogTrace, L"Need:%d Have:%d %ws", need, have, need > have ? L"!!! NOT ENOUGH AUDIO" : L"");

    uint8_t* block = nullptr;
    const int copied = m_audBuffer.GetAudio(&block, need);
    if (copied > 0) DropOverflow(Remove(copied));
    // The next frame's samples are queued only once this one is taken.
    m_earlier = m_audBuffer.SamplesCount();
    m_block = {block, block ? static_cast<size_t>(m_audBuffer.SamplesToBytes(need)) : 0};
    return m_block;
}

// The host's next frame may have been queued since the block was cut: only the samples left of the block's own frame
// fill it up, and silence the rest. Of its own, one beyond the first step's length is let go with the earlier ones.
std::span<uint8_t> OutputAudio::CutAgain() {
    const int earlier = std::exchange(m_earlierInBlock, 0);
    m_cadenceFrame = 0;
    const auto bytes = static_cast<size_t>(m_audBuffer.SamplesToBytes(CountOf(m_cadenceFrame)));
    if (m_block.empty() || (earlier == 0 && bytes == m_block.size())) return m_block;
    KX_LOG(kLogTrace, L"The board starts its sound again with the block taken: %d samples of earlier frames let go",
           earlier);
    const auto front = std::min(static_cast<size_t>(m_audBuffer.SamplesToBytes(earlier)), m_block.size());
    m_cutAgain.assign(m_block.begin() + static_cast<std::ptrdiff_t>(front), m_block.end());
    const auto sampleBytes = static_cast<size_t>(m_audBuffer.SamplesToBytes(1));
    const int more = m_cutAgain.size() < bytes
                         ? std::min(static_cast<int>((bytes - m_cutAgain.size()) / sampleBytes), m_earlier)
                         : 0;
    uint8_t* samples = nullptr;
    const int copied = more > 0 ? m_audBuffer.GetAudio(&samples, more) : 0;
    if (copied > 0) {
        m_cutAgain.insert(m_cutAgain.end(), samples, samples + m_audBuffer.SamplesToBytes(copied));
        Remove(copied);
        m_earlier -= copied;
    }
    m_cutAgain.resize(bytes);
    m_block = m_cutAgain;
    return m_block;
}

std::span<uint8_t> OutputAudio::Silence() {
    LetGoOfEarlierFrames();
    const auto bytes = static_cast<size_t>(m_audBuffer.SamplesToBytes(CountOf(m_cadenceFrame)));
    if (m_silence.size() < bytes) m_silence.resize(bytes);
    return {m_silence.data(), bytes};
}

// The board's sound starts from the first sample of the block at the start of its picture, and from there plays at
// its cadence. With the host's frame first in the block, each picture's sound is within a sample of its own whatever
// the step of the host's cadence; with a sample in hand before it, it would be up to two late.
void OutputAudio::LetGoOfEarlierFrames() {
    const std::optional<uint32_t> blocksSince = std::exchange(m_startsAgain, std::nullopt);
    if (!blocksSince) return;
    m_cadenceFrame = *blocksSince % kCadenceFrames;
    if (m_earlier == 0) return;
    KX_LOG(kLogTrace, L"The board starts its sound again: %d samples of earlier frames let go", m_earlier);
    Remove(m_earlier);
    m_earlier = 0;
}

// A paused frame repeats its picture, but not its sound.
void OutputAudio::Queue(const MFrameInfo& _frame) {
    if (!AudProps_IsValid(_frame.props.audio) || _frame.audioBytes == 0) return;
    constexpr uint32_t kPaused = kFrameBreak | kFramePause;
    const BYTE* samples = (_frame.time.flags & kPaused) == kPaused ? nullptr : _frame.audioData;
    const HRESULT result =
        ComBoundary([&] { return m_audBuffer.PutAudio(_frame.props.audio, samples, _frame.audioBytes, true); });
    if (FAILED(result)) KX_LOG(kLogError, L"m_audBuffer.PutAudio() FAILED hr=%08X", result);
    KX_LOG(kLogTrace, L"Audio_samples:%d, cbAudio:%d", m_audBuffer.SamplesCount(), _frame.audioBytes);
}

// Gives the samples that are left.
int OutputAudio::Remove(int _samples) {
    const int held = m_audBuffer.SamplesCount();
    int left = 0;
    m_audBuffer.RemoveAudio(_samples, &left);
    KX_LOG(kLogTrace, L"m_audBuffer.RemoveAudio() Audio_samples:%d, Remove_samples:%d, Rest:%d", held, _samples, left);
    return left;
}

// What piled up would put the sound behind the picture for good. A picture hears its block from the first sample in
// hand, so two left over would make the next picture's sound two samples late. At a fractional rate that comes once the
// host's frames stand on another step of the cadence than the board's blocks, after a repeat or from a host that
// begins its cadence elsewhere: one sample is then let go, once for each such change of step.
void OutputAudio::DropOverflow(int _left) {
    if (_left <= std::max(m_props->GetAttribute<int>(L"audio_overflow.max_count", 1), 1)) return;
    if (!m_props->GetAttribute<bool>(L"audio_overflow.reset", true)) return;
    KX_LOG(kLogWarning, L"AUDIO BUFFER OVERFLOW!!! Audio_samples:%d Will remove all audio.", _left);
    Remove(_left - 1);
}

}  // namespace kx
