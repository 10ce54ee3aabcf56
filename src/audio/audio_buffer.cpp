#include "audio/audio_buffer.h"

#include "log/log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kx {
namespace {

constexpr HRESULT kDisabled = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);

// The fields that _change gives, and for the rest those of _present.
AudProps Merged(const AudProps& _present, AudProps _change) {
    if (_change.channels == 0) _change.channels = _present.channels;
    if (_change.sampleRate <= 0) _change.sampleRate = _present.sampleRate;
    if (_change.bitsPerSample == 0) _change.bitsPerSample = _present.bitsPerSample;
    return _change;
}

}  // namespace

HRESULT MAudioBuffer2::Init(const AudProps& _audProps) {
    if (!AudProps_IsValid(_audProps)) return E_INVALIDARG;
    if (StoredKind(_audProps) != Kind()) m_chBuffer.Reset();
    if (_audProps.sampleRate != m_resampler.OutputRate()) m_resampler.Reset();
    m_audProps = _audProps;
    return m_chBuffer.ChannelsCount() == m_audProps.channels ? S_OK : m_chBuffer.Alloc(0, m_audProps.channels, true);
}

bool MAudioBuffer2::IsReady() const {
    return AudProps_IsValid(m_audProps) && m_chBuffer.ChannelsCount() > 0;
}

int MAudioBuffer2::ChangeAudProps(const AudProps& _audPropsNew) {
    if (_audPropsNew.channels < 0) {
        m_chBuffer.Reset();
        m_audProps = _audPropsNew;
        return 0;
    }
    if (!IsReady() || SamplesCount() == 0) return Init(_audPropsNew);

    const AudProps next = Merged(m_audProps, _audPropsNew);
    if (!AudProps_IsValid(next)) return E_INVALIDARG;
    const HRESULT hr = ConvertHeld(next);
    m_audProps = next;
    if (SUCCEEDED(hr)) return SamplesCount();
    m_chBuffer.Free();
    RecoverFromFailure();
    return hr;
}

HRESULT MAudioBuffer2::ConvertHeld(const AudProps& _to) {
    const SampleKind kind = StoredKind(_to);
    if (kind != Kind()) {
        const HRESULT hr =
            kind == SampleKind::Float ? m_chBuffer.ConvertTo32f(m_scratch) : m_chBuffer.ConvertTo16s(m_scratch);
        if (FAILED(hr)) return hr;
        std::swap(m_chBuffer, m_scratch);
    }
    if (_to.sampleRate != m_audProps.sampleRate) {
        HRESULT hr = m_scratch.Alloc(0, _to.channels, false);
        if (SUCCEEDED(hr))
            hr = m_resampler.Resample(kind, m_audProps.sampleRate, m_chBuffer, _to.sampleRate, m_scratch);
        if (FAILED(hr)) return hr;
        std::swap(m_chBuffer, m_scratch);
    }
    return m_chBuffer.SetChannelsCount(_to.channels);
}

HRESULT MAudioBuffer2::PutAudio(const AudProps& _audProps, const void* _data, size_t _bytes, bool _remap) {
    if (!KX_ASSERT_TEXT(AudProps_IsValid(_audProps), "IsSpecified( _pAudProps )")) return E_INVALIDARG;
    if (IsDisabled()) return kDisabled;
    if (!IsReady()) {
        if (const HRESULT hr = Init(AudProps_IsValid(m_audProps) ? m_audProps : _audProps); FAILED(hr)) return hr;
    }

    const auto samples = static_cast<size_t>(AudProps_BytesToSamples(_audProps, static_cast<int64_t>(_bytes)));
    const bool direct = _audProps.sampleRate == m_audProps.sampleRate && _audProps.channels == m_audProps.channels;
    const HRESULT hr =
        direct ? AppendDirect(_audProps, _data, samples) : AppendConverted(_audProps, _data, samples, _remap);
    if (FAILED(hr)) {
        RecoverFromFailure();
        return hr;
    }
    KX_ASSERT_TEXT(m_audProps.channels == m_chBuffer.ChannelsCount(),
                   "m_audProps.nChannels == m_chBuffer.ChannelsCount()");
    return S_OK;
}

HRESULT MAudioBuffer2::AppendDirect(const AudProps& _audProps, const void* _data, size_t _samples) {
    if (const HRESULT hr = m_resampler.Flush(Kind(), m_chBuffer); FAILED(hr)) return hr;
    const size_t end = m_chBuffer.ChannelBytes();
    const HRESULT hr = m_chBuffer.Realloc(end + _samples * SampleBytes(Kind()), m_audProps.channels, !_data);
    if (SUCCEEDED(hr) && _data)
        Audio_SplitChannels(_audProps, _data, _samples, m_chBuffer.GetChannelsPtrs(end), &m_audProps);
    return hr;
}

HRESULT MAudioBuffer2::AppendConverted(const AudProps& _audProps, const void* _data, size_t _samples, bool _remap) {
    if (const HRESULT hr = m_scratch.Alloc(_samples * SampleBytes(Kind()), _audProps.channels, !_data); FAILED(hr))
        return hr;
    if (_data) {
        AudProps stored = _audProps;
        stored.bitsPerSample = m_audProps.bitsPerSample;
        Audio_SplitChannels(_audProps, _data, _samples, m_scratch.GetChannelsPtrs(), &stored);
    }
    if (_remap && _audProps.channels > m_audProps.channels) m_scratch.SetChannels(m_audProps.channels, Kind());
    return m_resampler.Resample(Kind(), _audProps.sampleRate, m_scratch, m_audProps.sampleRate, m_chBuffer);
}

// A store that failed has lost its channels. The format stays: the owner goes on reading samples in it.
void MAudioBuffer2::RecoverFromFailure() {
    if (IsReady()) return;
    m_resampler.Reset();
    m_chBuffer.Alloc(0, m_audProps.channels, true);
}

int MAudioBuffer2::GetAudioTo(void* _dest, int _samples) {
    if (!KX_ASSERT_TEXT(AudProps_IsValid(m_audProps), "IsSpecified( &m_audProps )") || !_dest) return 0;
    const int wanted = _samples < 0 ? SamplesCount() : _samples;
    const int copied = std::min(wanted, SamplesCount());
    Audio_JoinChannels(m_audProps, m_chBuffer.GetChannelsPtrs(), static_cast<size_t>(copied), _dest);
    std::memset(static_cast<uint8_t*>(_dest) + SamplesToBytes(copied), 0,
                static_cast<size_t>(SamplesToBytes(wanted - copied)));
    return copied;
}

int MAudioBuffer2::GetAudio(uint8_t** _ppAudio, int _samples) {
    if (IsDisabled() || !_ppAudio) return 0;
    const auto bytes = static_cast<size_t>(SamplesToBytes(_samples > 0 ? _samples : SamplesCount()));
    if (m_outputBlock.size() < bytes) m_outputBlock.resize(bytes);
    *_ppAudio = m_outputBlock.empty() ? nullptr : m_outputBlock.data();
    return GetAudioTo(*_ppAudio, _samples);
}

int MAudioBuffer2::RemoveAudio(int _samples, int* _samplesLeft) {
    const auto samples = static_cast<size_t>(_samples < 0 ? SamplesCount() : _samples);
    const int removed = BytesToSamples(m_chBuffer.RemoveBytes(samples * SampleBytes(Kind())));
    if (_samplesLeft) *_samplesLeft = SamplesCount();
    return removed;
}

int64_t MAudioBuffer2::SamplesToBytes(int _samples) const {
    return AudProps_SamplesToBytes(m_audProps, _samples);
}

int MAudioBuffer2::BytesToSamples(size_t _nBytes) const {
    KX_ASSERT_TEXT(_nBytes % SampleBytes(Kind()) == 0, "_nBytes % nBPS == 0");
    return static_cast<int>(_nBytes / SampleBytes(Kind()));
}

void MAudioBuffer2::Reset(bool _resetFormat) {
    m_chBuffer.Reset();
    if (!_resetFormat) return;
    m_resampler.Reset();
    m_chBuffer.SetChannelsCount(0);
    m_audProps = {};
}

void MAudioBuffer2::Free(bool _resetFormat) {
    Reset(_resetFormat);
    m_chBuffer.Free();
    m_scratch.Free();
    m_outputBlock = std::vector<uint8_t>();
    if (m_audProps.channels > 0) m_chBuffer.SetChannelsCount(m_audProps.channels);
}

}  // namespace kx
