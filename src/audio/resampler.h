// Converts the channels of one stream to another sample rate, block by block, as if the blocks were one. The channels
// share the filter and the position in time, so they stay aligned when their number changes.
//
// It has no lock: its owner serialises every call.
#pragma once

#include "audio/channels_buffer.h"
#include "audio/polyphase_filter.h"

#include <optional>

namespace kx {

class MResamplerSet {
public:
    // Appends the source's samples, at the output rate, to the destination. Channels are paired by index, and those
    // that the source lacks get silence. The output of the last 32 input samples is held back until more follow;
    // another pair of rates starts afresh without it. Equal rates copy. A failure is the destination's, or no memory.
    HRESULT Resample(SampleKind _kind, int _inputRate, MChannelsBuffer& _source, int _outputRate,
                     MChannelsBuffer& _dest);

    // Ends the stream: appends the output that was held back, and resets.
    HRESULT Flush(SampleKind _kind, MChannelsBuffer& _dest);

    // Forgets the stream.
    void Reset();

    // 0 when there is no stream.
    int OutputRate() const { return m_outputRate; }

private:
    HRESULT Init(int _inputRate, int _outputRate, int _channels);
    size_t OutputsReady() const;
    HRESULT Emit(size_t _outputs, SampleKind _kind, MChannelsBuffer& _dest);
    void Filter(size_t _outputs, uint8_t* const* _out);
    size_t InputHeld() const { return m_input.ChannelBytes() / sizeof(float); }

    int m_inputRate = 0;
    int m_outputRate = 0;
    std::optional<PolyphaseFilter> m_filter;
    ConvolveKernel m_convolve = BestConvolveKernel();
    MChannelsBuffer m_input;   // floats: the history, then what is still to be passed
    MChannelsBuffer m_output;  // floats on their way to a 16-bit destination
    int64_t m_time = 0;        // of the next output sample, in phases from the start of m_input
};

}  // namespace kx
