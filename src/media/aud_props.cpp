#include "media/aud_props.h"

#include <cstdlib>

#include "log/log.h"

namespace kx {

bool AudProps_IsValid(const AudProps& _props) noexcept {
    constexpr int kRatesAbove = 800;
    const int bits = _props.bitsPerSample;
    return _props.channels >= 1 && _props.channels <= kMaxAudioChannels && _props.sampleRate > kRatesAbove &&
           (bits == 16 || bits == 20 || bits == 24 || bits == 32 || bits == kFloatSamples);
}

int AudProps_BlockSize(const AudProps& _props) noexcept {
    return AudProps_IsValid(_props) ? _props.channels * ((std::abs(_props.bitsPerSample) + 7) / 8) : 0;
}

int64_t AudProps_BytesToSamples(const AudProps& _props, int64_t _bytes) noexcept {
    const int block = AudProps_BlockSize(_props);
    if (block == 0) return 0;
    KX_ASSERT_TEXT(_bytes % block == 0, "nBlock > 0 && _cbAudio % nBlock == 0");
    return _bytes / block;
}

}  // namespace kx
