// Conversions between interleaved audio and planar storage. They keep no state, so any thread may call them, and ask
// for no alignment.
#pragma once

#include "media/aud_props.h"

#include <cstddef>
#include <cstdint>

namespace kx {

// Planar storage holds 16-bit audio as it is, and every other depth as floats from -1.0 to 1.0.
enum class SampleKind { Int16, Float };

constexpr SampleKind StoredKind(const AudProps& _props) {
    return _props.bitsPerSample == 16 ? SampleKind::Int16 : SampleKind::Float;
}

constexpr size_t SampleBytes(SampleKind _kind) {
    return _kind == SampleKind::Int16 ? sizeof(int16_t) : sizeof(float);
}

// The interleaved bytes of so many samples per channel; 0 for a format that is not valid.
inline int64_t AudProps_SamplesToBytes(const AudProps& _props, int64_t _samples) {
    return AudProps_BlockSize(_props) * _samples;
}

// Writes interleaved samples of a valid format through one pointer per channel, in the stored kind of _destAudio
// (of _audProps itself when that is null).
void Audio_SplitChannels(const AudProps& _audProps, const void* _interleaved, size_t _samples,
                         uint8_t* const* _channels, const AudProps* _destAudio = nullptr);

// Interleaves samples held in the stored kind of a valid format into that format.
void Audio_JoinChannels(const AudProps& _audProps, const uint8_t* const* _ppbInAudio, size_t _samples,
                        void* _interleaved);

// Copies one channel's samples from one stored kind to another. Here 32768 stands for 1.0.
void Audio_ConvertSamples(SampleKind _fromKind, const uint8_t* _from, SampleKind _toKind, uint8_t* _to,
                          size_t _samples);

// Adds one channel into another. 16-bit sums saturate; float sums are left as they come.
void Audio_AddSamples(SampleKind _kind, const uint8_t* _from, uint8_t* _into, size_t _samples);

}  // namespace kx
