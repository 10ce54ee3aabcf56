// What a FourCC says about a picture's layout in memory. Any thread may call these.
#pragma once

#include <kestrix/media.h>

#include <optional>
#include <string>
#include <string_view>

namespace kx {

bool Img_IsKnownFourCC(uint32_t _fourCC) noexcept;
bool Img_IsRGB(uint32_t _fourCC) noexcept;
bool Img_IsPlanar(uint32_t _fourCC) noexcept;
// Planar, with one row of chroma for every two of luma.
bool Img_Is420(uint32_t _fourCC) noexcept;

// Of a packed layout; 0 for any other.
int Img_BitsPerPixel(uint32_t _fourCC) noexcept;

// The bytes in a row of the first plane; 0 for an unknown layout or a size that does not fit.
int Img_RowSize(uint32_t _fourCC, int _width) noexcept;

inline int Img_RowSizeM(const VidProps& _props) noexcept {
    return Img_RowSize(_props.fourCC, _props.width);
}

// "HDYC" counts as "UYVY", and RGB32 as ARGB32.
bool Img_IsSameFourCC(uint32_t _left, uint32_t _right) noexcept;

// The four characters, the name of an RGB layout or bitmap compression, or else the number in hexadecimal.
std::wstring FourCCToText(uint32_t _fourCC);

// The code of a name that FourCCToText gives, in any case.
std::optional<uint32_t> FourCCOfName(std::wstring_view _name);

}  // namespace kx
