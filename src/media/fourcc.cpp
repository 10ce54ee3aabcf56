#include "media/fourcc.h"

#include <algorithm>
#include <climits>

#include "base/format.h"
#include "base/text.h"

namespace kx {
namespace {

enum Trait : unsigned { kKnown = 1, kRgb = 2, kPlanar = 4, k420 = 8 };

struct Layout {
    uint32_t fourCC;
    int bitsPerPixel;
    unsigned traits;
};

constexpr Layout kLayouts[] = {
    {kFourCC_UYVY, 16, kKnown},
    {kFourCC_HDYC, 16, kKnown},
    {kFourCC_YVYU, 16, kKnown},
    {kFourCC_YUY2, 16, kKnown},
    {kFourCC_v210, 20, kKnown},
    {kFourCC_r210, 32, kKnown | kRgb},
    {kFourCC_ARGB32, 32, kKnown | kRgb},
    {kFourCC_RGB32, 32, kKnown | kRgb},
    {kFourCC_RGB24, 24, kKnown | kRgb},
    {kFourCC_RGB8, 8, kKnown | kRgb},
    {kFourCC_RGB565, 16, kRgb},
    {kFourCC_RGB555, 16, kRgb},
    {kFourCC_I420, 0, kKnown | kPlanar | k420},
    {kFourCC_YV12, 0, kKnown | kPlanar | k420},
    {kFourCC_NV12, 0, kKnown | kPlanar | k420},
    {kFourCC_YV16, 0, kKnown | kPlanar},
    {kFourCC_I422, 0, kKnown | kPlanar},
    {kFourCC_Y422, 0, kPlanar},
    {kFourCC_Y444, 0, kPlanar},
    {kFourCC_IYU2, 24, 0},
    {kFourCC_YVU9, 9, 0},
};

constexpr std::pair<uint32_t, const wchar_t*> kNames[] = {
    {0, L"BI_RGB"},
    {1, L"BI_RLE8"},
    {2, L"BI_RLE4"},
    {3, L"BI_BITFIELDS"},
    {0xE436EB78, L"RGB1"},
    {0xE436EB79, L"RGB4"},
    {kFourCC_RGB8, L"RGB8"},
    {kFourCC_RGB565, L"RGB565"},
    {kFourCC_RGB555, L"RGB555"},
    {kFourCC_RGB24, L"RGB24"},
    {kFourCC_RGB32, L"RGB32"},
    {0x297C55AF, L"ARGB1555"},
    {kFourCC_ARGB4444, L"ARGB4444"},
    {kFourCC_ARGB32, L"ARGB32"},
};

Layout LayoutOf(uint32_t _fourCC) noexcept {
    const auto* layout = std::ranges::find(kLayouts, _fourCC, &Layout::fourCC);
    return layout == std::end(kLayouts) ? Layout{} : *layout;
}

int64_t RowSize(uint32_t _fourCC, int64_t _width) noexcept {
    // v210 packs 48 pixels into 128 bytes.
    if (_fourCC == kFourCC_v210) return (_width + 47) / 48 * 128;
    if (Img_IsPlanar(_fourCC)) return _width;
    if (!Img_IsKnownFourCC(_fourCC)) return 0;
    const int64_t alignment = _fourCC == kFourCC_RGB8 ? 8 : 4;
    return (Img_BitsPerPixel(_fourCC) * _width / 8 + alignment - 1) / alignment * alignment;
}

uint32_t Canonical(uint32_t _fourCC) noexcept {
    if (_fourCC == kFourCC_HDYC) return kFourCC_UYVY;
    return _fourCC == kFourCC_RGB32 ? kFourCC_ARGB32 : _fourCC;
}

}  // namespace

bool Img_IsKnownFourCC(uint32_t _fourCC) noexcept {
    return (LayoutOf(_fourCC).traits & kKnown) != 0;
}

bool Img_IsRGB(uint32_t _fourCC) noexcept {
    return (LayoutOf(_fourCC).traits & kRgb) != 0;
}

bool Img_IsPlanar(uint32_t _fourCC) noexcept {
    return (LayoutOf(_fourCC).traits & kPlanar) != 0;
}

bool Img_Is420(uint32_t _fourCC) noexcept {
    return (LayoutOf(_fourCC).traits & k420) != 0;
}

int Img_BitsPerPixel(uint32_t _fourCC) noexcept {
    return LayoutOf(_fourCC).bitsPerPixel;
}

int Img_RowSize(uint32_t _fourCC, int _width) noexcept {
    const int64_t size = RowSize(_fourCC, std::max(_width, 0));
    return size <= INT_MAX ? static_cast<int>(size) : 0;
}

bool Img_IsSameFourCC(uint32_t _left, uint32_t _right) noexcept {
    return Canonical(_left) == Canonical(_right);
}

std::wstring FourCCToText(uint32_t _fourCC) {
    std::wstring text;
    for (int shift = 0; shift < 32; shift += 8) text += static_cast<wchar_t>(_fourCC >> shift & 0xFF);
    if (std::ranges::all_of(text, [](wchar_t _character) { return _character >= L' ' && _character <= L'~'; })) {
        return text;
    }
    for (const auto& [code, name] : kNames) {
        if (code == _fourCC) return name;
    }
    return Format(L"0x%X", _fourCC);
}

std::optional<uint32_t> FourCCOfName(std::wstring_view _name) {
    for (const auto& [code, name] : kNames) {
        if (EqualsNoCase(_name, name)) return code;
    }
    return std::nullopt;
}

}  // namespace kx
