// What an audio property record says about its samples. Any thread may call these.
#pragma once

#include <kestrix/media.h>

namespace kx {

constexpr int kMaxAudioChannels = 128;
constexpr int kAudioDisabled = -1;  // as AudProps::channels
constexpr int kFloatSamples = -32;  // as AudProps::bitsPerSample

bool AudProps_IsValid(const AudProps& _props) noexcept;

// The bytes of one sample of all channels; 0 for a record that is not valid.
int AudProps_BlockSize(const AudProps& _props) noexcept;

// The whole samples per channel in `_bytes`; 0 for a record that is not valid.
int64_t AudProps_BytesToSamples(const AudProps& _props, int64_t _bytes) noexcept;

}  // namespace kx
