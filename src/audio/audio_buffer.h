// A first-in, first-out queue of audio with a format of its own. Blocks of any depth, channel count and rate are
// converted as they arrive, and leave interleaved. Sample counts are per channel. Steady use allocates nothing.
//
// It has no lock: its owner serialises every call.
#pragma once

#include "audio/channels_buffer.h"
#include "audio/resampler.h"
#include "media/aud_props.h"

#include <cstdint>
#include <vector>

namespace kx {

class MAudioBuffer2 {
public:
    static constexpr int kAllSamples = -1;

    // Takes a valid format without converting anything: held samples stay only if they are stored alike.
    HRESULT Init(const AudProps& _audProps);
    bool IsReady() const;

    // Switches to another format and converts what is held; while samples are held, a field of 0 stays as it is.
    // Negative channels disable the queue. Answers the samples then held, or a failure's HRESULT.
    int ChangeAudProps(const AudProps& _audPropsNew);

    // Appends an interleaved block, or as much silence when there is no data. Surplus channels are mixed in with
    // _remap and dropped without. A queue without a format takes the block's. A queue that would overflow answers
    // E_OUTOFMEMORY and is empty afterwards.
    HRESULT PutAudio(const AudProps& _audProps, const void* _data, size_t _bytes, bool _remap);

    // Copy samples from the front without removing them, and pad with silence up to the count. They answer the
    // number copied. GetAudio hands out a block of the queue's own, which is good until its next call.
    int GetAudioTo(void* _dest, int _samples);
    int GetAudio(uint8_t** _ppAudio, int _samples);

    // Answers the count as asked, or 0 when nothing was held.
    int RemoveAudio(int _samples, int* _samplesLeft = nullptr);

    const AudProps& Format() const { return m_audProps; }
    int SamplesCount() const { return BytesToSamples(m_chBuffer.ChannelBytes()); }
    // Interleaved bytes, of all channels.
    int64_t SamplesToBytes(int _samples) const;

    // Both empty the queue; Free gives the memory back too.
    void Reset(bool _resetFormat);
    void Free(bool _resetFormat);

private:
    bool IsDisabled() const { return m_audProps.channels < 0; }
    SampleKind Kind() const { return StoredKind(m_audProps); }
    int BytesToSamples(size_t _nBytes) const;

    HRESULT AppendDirect(const AudProps& _audProps, const void* _data, size_t _samples);
    HRESULT AppendConverted(const AudProps& _audProps, const void* _data, size_t _samples, bool _remap);
    HRESULT ConvertHeld(const AudProps& _to);
    void RecoverFromFailure();

    AudProps m_audProps{};
    MChannelsBuffer m_chBuffer;
    MChannelsBuffer m_scratch;  // a block on its way to another rate or channel count
    MResamplerSet m_resampler;
    std::vector<uint8_t> m_outputBlock;
};

}  // namespace kx
