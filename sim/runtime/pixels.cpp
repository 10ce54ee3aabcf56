#include "sim/runtime/pixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/video_props.h"

namespace kx::sim {
namespace {

constexpr uint8_t kBlackLuma = 16;
constexpr uint8_t kNoChroma = 128;

// Eight bytes of black, as a little-endian number.
struct BlackPattern {
    uint32_t fourCC;
    uint64_t bytes;
};

constexpr BlackPattern kBlackPatterns[] = {
    {kFourCC_UYVY, 0x1080108010801080}, {kFourCC_HDYC, 0x1080108010801080}, {kFourCC_YUY2, 0x8010801080108010},
    {kFourCC_YVYU, 0x8010801080108010}, {kFourCC_v210, 0x0408004020010200}, {kFourCC_r210, 0x4000010440000104},
};

// Where a planar picture keeps its chroma.
struct Chroma {
    const uint8_t* u;
    const uint8_t* v;
    size_t pitch;
    size_t pairStep;   // bytes from one pair of pixels to the next
    size_t neighbour;  // bytes from a pair's first sample to its second; 0 when the two share one
    bool halfHeight;
};

Chroma FindChroma(const VidProps& _props, const uint8_t* _picture) {
    const size_t pitch = std::abs(_props.nRowBytes);
    const size_t rows = std::abs(_props.height);
    const uint8_t* first = _picture + pitch * rows;
    const size_t half = pitch / 2;
    switch (_props.fourCC) {
    case kFourCC_NV12: return {first, first + 1, pitch, 2, 0, true};
    case kFourCC_I420: return {first, first + half * (rows / 2), half, 1, 0, true};
    case kFourCC_YV12: return {first + half * (rows / 2), first, half, 1, 0, true};
    case kFourCC_YV16: return {first + half * rows, first, half, 1, 0, false};
    case kFourCC_Y444: return {first, first + pitch * rows, pitch, 2, 1, false};
    default:  // I422 and Y422
        return {first, first + half * rows, half, 1, 0, false};
    }
}

size_t HalfHeightRow(const VidProps& _props, size_t _row) {
    const bool interlaced = _props.eInterlace == eMI_TopFirst || _props.eInterlace == eMI_BottomFirst;
    const size_t row = interlaced ? _row / 4 * 2 + _row % 2 : _row / 2;
    // The last row of a 486-line picture has no chroma row of its own field.
    return std::min<size_t>(row, std::abs(_props.height) / 2 - 1);
}

}  // namespace

void FillBlack(const VidProps& _props, std::span<uint8_t> _picture) {
    if (Img_IsPlanar(_props.fourCC)) {
        const size_t lumaBytes = static_cast<size_t>(std::abs(_props.nRowBytes)) * std::abs(_props.height);
        std::ranges::fill(_picture.first(lumaBytes), kBlackLuma);
        std::ranges::fill(_picture.subspan(lumaBytes), kNoChroma);
        return;
    }
    const auto* found = std::ranges::find(kBlackPatterns, _props.fourCC, &BlackPattern::fourCC);
    const uint64_t pattern = found != std::end(kBlackPatterns) ? found->bytes : 0;
    const size_t whole = _picture.size() - _picture.size() % sizeof pattern;
    for (size_t at = 0; at < whole; at += sizeof pattern) {
        std::memcpy(_picture.data() + at, &pattern, sizeof pattern);
    }
    std::memcpy(_picture.data() + whole, &pattern, _picture.size() - whole);
}

void PackPlanar(const VidProps& _from, const uint8_t* _source, const VidProps& _to, uint8_t* _target) {
    const Chroma chroma = FindChroma(_from, _source);
    const auto mean = [&](const uint8_t* _pair) {
        return static_cast<uint8_t>((_pair[0] + _pair[chroma.neighbour] + 1) / 2);
    };
    const size_t rows = std::abs(_to.height);
    const size_t pairs = _to.width / 2;
    for (size_t row = 0; row < rows; ++row) {
        const size_t chromaRow = (chroma.halfHeight ? HalfHeightRow(_from, row) : row) * chroma.pitch;
        const uint8_t* luma = _source + row * std::abs(_from.nRowBytes);
        uint8_t* out = _target + row * _to.nRowBytes;
        for (size_t pair = 0; pair < pairs; ++pair, luma += 2, out += 4) {
            const size_t at = chromaRow + pair * chroma.pairStep;
            out[0] = mean(chroma.u + at);
            out[1] = luma[0];
            out[2] = mean(chroma.v + at);
            out[3] = luma[1];
        }
    }
}

}  // namespace kx::sim
