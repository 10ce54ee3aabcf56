/*
 * Changes the sample rate of planar audio by sliding a 64-tap window over the input, held as
 * floats. Resample feeds m_input piece by piece; after each piece OutputsReady counts the outputs
 * whose window is complete, and Emit has Filter compute them for the destination. m_input and
 * m_time last from one call to the next and belong together: Filter drops the samples it has
 * passed and moves the time back by as much. Flush supplies silence for the last windows and ends
 * the stream.
 */
#include "audio/resampler.h"

#include "log/log.h"

#include <algorithm>

namespace kx {
namespace {

// The input samples that the filter needs on either side of an output sample.
constexpr size_t kHistory = FilterTaps::kCount / 2;

// A long block is taken in pieces, which bounds the memory between source and destination.
constexpr size_t kPieceSamples = 2048;

// Adds _bytes to every channel. The caller fills the first _filled channels; the others get silence.
HRESULT Extend(MChannelsBuffer& _buffer, size_t _bytes, int _filled) {
    return _buffer.Realloc(_buffer.ChannelBytes() + _bytes, MChannelsBuffer::kAllChannels,
                           _filled < _buffer.ChannelsCount());
}

// Appends samples of the channels that both buffers have.
HRESULT Append(SampleKind _fromKind, MChannelsBuffer& _from, size_t _first, size_t _samples, SampleKind _toKind,
               MChannelsBuffer& _to) {
    const int channels = std::min(_from.ChannelsCount(), _to.ChannelsCount());
    // The old end has to be read before Extend, which moves it; the new samples start there.
    const size_t end = _to.ChannelBytes();
    if (const HRESULT hr = Extend(_to, _samples * SampleBytes(_toKind), channels); FAILED(hr)) return hr;
    for (int channel = 0; channel < channels; ++channel) {
        Audio_ConvertSamples(_fromKind, _from.GetChannelPtr(channel, _first * SampleBytes(_fromKind)), _toKind,
                             _to.GetChannelPtr(channel, end), _samples);
    }
    return S_OK;
}

}  // namespace

HRESULT MResamplerSet::Resample(SampleKind _kind, int _inputRate, MChannelsBuffer& _source, int _outputRate,
                                MChannelsBuffer& _dest) {
    if (_dest.ChannelsCount() == 0) {
        if (const HRESULT hr = _dest.Alloc(0, _source.ChannelsCount(), false); FAILED(hr)) return hr;
    }
    const int channels = std::min(_source.ChannelsCount(), _dest.ChannelsCount());
    if (!KX_ASSERT_TEXT(channels > 0, "nChannels > 0") || _inputRate <= 0 || _outputRate <= 0) return E_INVALIDARG;
    KX_ASSERT_TEXT(_source.ChannelBytes() % SampleBytes(_kind) == 0, "_nBytes % TResampler::Bytes(1) == 0");
    const size_t samples = _source.ChannelBytes() / SampleBytes(_kind);

    // No filter is needed here. A stream of other rates ends at this point, and its held-back
    // output is dropped.
    if (_inputRate == _outputRate) {
        Reset();
        return Append(_kind, _source, 0, samples, _kind, _dest);
    }

    // Init answers S_FALSE when the stream simply goes on. That counts as success, so the loop
    // still runs, and the caller gets S_OK.
    HRESULT hr = Init(_inputRate, _outputRate, channels);
    for (size_t first = 0; SUCCEEDED(hr) && first < samples; first += kPieceSamples) {
        hr = Append(_kind, _source, first, std::min(kPieceSamples, samples - first), SampleKind::Float, m_input);
        if (SUCCEEDED(hr)) hr = Emit(OutputsReady(), _kind, _dest);
    }
    if (SUCCEEDED(hr)) return S_OK;
    // After a failure the input and the time may no longer match, so the next call has to start a
    // new stream.
    Reset();
    return hr;
}

HRESULT MResamplerSet::Flush(SampleKind _kind, MChannelsBuffer& _dest) {
    if (_dest.ChannelsCount() == 0) return E_INVALIDARG;
    if (!m_filter) return S_FALSE;

    // Emit writes as many channels as m_input has, so there must not be more of them than the
    // destination holds.
    m_input.SetChannelsCount(std::min(m_input.ChannelsCount(), _dest.ChannelsCount()));
    // These 32 silent samples complete the right half of the last windows, so the outputs up to
    // the end of the real input become ready.
    HRESULT hr = Extend(m_input, kHistory * sizeof(float), 0);
    if (const size_t outputs = OutputsReady(); outputs > 0) hr = Emit(outputs, _kind, _dest);
    Reset();
    return hr;
}

// m_input and m_time keep stale values. That does no harm, because the zeroed rates match no valid
// pair and Init sets both anew.
void MResamplerSet::Reset() {
    m_inputRate = 0;
    m_outputRate = 0;
    m_filter.reset();
}

// A channel that joins a running stream starts with a silent history.
HRESULT MResamplerSet::Init(int _inputRate, int _outputRate, int _channels) {
    if (_inputRate == m_inputRate && _outputRate == m_outputRate)
        return _channels == m_input.ChannelsCount() ? S_FALSE : m_input.SetChannelsCount(_channels);

    Reset();
    m_filter.emplace(_inputRate, _outputRate);
    m_inputRate = _inputRate;
    m_outputRate = _outputRate;
    // The stream starts behind 32 samples of silence, so the first output falls on the first real
    // input sample and its window has a full left half.
    m_time = static_cast<int64_t>(kHistory) * m_filter->Phases();
    return m_input.Alloc(kHistory * sizeof(float), _channels, true);
}

// The output samples whose whole window is held.
size_t MResamplerSet::OutputsReady() const {
    // A window reaches 32 samples past its position, so the position must lie before InputHeld() -
    // 32. The division rounds up because an output exactly at m_time counts too. From 24000 to
    // 48000 there are 2 phases and a step of 1: with 132 samples held and m_time at 64, end is 200
    // and 136 outputs are ready.
    const int64_t end = (static_cast<int64_t>(InputHeld()) - static_cast<int64_t>(kHistory)) * m_filter->Phases();
    return end > m_time ? static_cast<size_t>((end - m_time + m_filter->Step() - 1) / m_filter->Step()) : 0;
}

HRESULT MResamplerSet::Emit(size_t _outputs, SampleKind _kind, MChannelsBuffer& _dest) {
    const int channels = m_input.ChannelsCount();
    if (_kind == SampleKind::Float) {
        const size_t end = _dest.ChannelBytes();
        if (const HRESULT hr = Extend(_dest, _outputs * sizeof(float), channels); FAILED(hr)) return hr;
        Filter(_outputs, _dest.GetChannelsPtrs(end));
        return S_OK;
    }
    if (const HRESULT hr = m_output.Alloc(_outputs * sizeof(float), channels, false); FAILED(hr)) return hr;
    Filter(_outputs, m_output.GetChannelsPtrs());
    return Append(SampleKind::Float, m_output, 0, _outputs, _kind, _dest);
}

// Writes the next output samples as floats and drops the input that no later one needs.
void MResamplerSet::Filter(size_t _outputs, uint8_t* const* _out) {
    const auto channels = static_cast<size_t>(m_input.ChannelsCount());
    std::array<const float*, kMaxAudioChannels> in{};
    std::array<float, kMaxAudioChannels> sums{};
    for (size_t channel = 0; channel < channels; ++channel)
        in[channel] = reinterpret_cast<const float*>(m_input.GetChannelPtr(static_cast<int>(channel)));

    const PolyphaseFilter& filter = *m_filter;
    const int64_t phases = filter.Phases();
    // Taps may answer a reference to this object, so it has to outlive the convolution.
    FilterTaps scratch{};
    for (size_t output = 0; output < _outputs; ++output, m_time += filter.Step()) {
        // Cannot go below zero: m_time never falls under 32 input samples, and the window starts
        // 31 before the position.
        const auto first = static_cast<size_t>(m_time / phases - PolyphaseFilter::kCentreTap);
        m_convolve(filter.Taps(m_time % phases, scratch), {in.data(), channels}, first, sums.data());
        for (size_t channel = 0; channel < channels; ++channel)
            reinterpret_cast<float*>(_out[channel])[output] = sums[channel];
    }

    // Keeps 32 samples before the next position. When the rate drops steeply, that position can
    // lie beyond the input held; then all of it goes, and m_time keeps the remaining distance.
    const size_t passed = std::min(static_cast<size_t>(m_time / phases) - kHistory, InputHeld());
    m_input.RemoveBytes(passed * sizeof(float));
    m_time -= static_cast<int64_t>(passed) * phases;
}

}  // namespace kx
