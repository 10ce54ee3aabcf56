// Completing, comparing and combining video property records. Any thread may call these, with any field values.
// `_defaultFourCC` gives a record without a FourCC "UYVY" for SD and "HDYC" for larger pictures.
#pragma once

#include "media/fourcc.h"
#include "media/video_format.h"

namespace kx {

// Fills in what the format, or the size and rate, imply. Gives the format of the completed record.
uint32_t VidProps_Normalize(VidProps& _props, bool _defaultFourCC = true) noexcept;

inline VidProps VidProps_Normalized(VidProps _props, bool _defaultFourCC = true) noexcept {
    VidProps_Normalize(_props, _defaultFourCC);
    return _props;
}

// Whether no field says anything.
bool VidProps_IsEmpty(const VidProps& _props) noexcept;

// Whether it asks for nothing: no format, FourCC, size, aspect, rate or field order. Half a size or aspect is none.
bool VidProps_IsBlank(const VidProps& _props) noexcept;

// Whether it describes a picture: by a format other than eMVF_Disabled, or by a size and a FourCC.
bool VidProps_IsSet(const VidProps& _props) noexcept;

enum class VidCompare {
    Picture = 0,  // FourCC, signed size, field order, aspect and rate
    Size = 1,
    SizeAndFourCC = 2,
    Buffer = 3,  // size, FourCC and row bytes
};

// Compares the records as completed.
bool VidProps_IsEqual(const VidProps& _left, const VidProps& _right, VidCompare _level = VidCompare::Picture) noexcept;

// `_requested`, with what it leaves open taken from `_defaults`.
VidProps VidProps_Merge(const VidProps& _requested, const VidProps& _defaults, bool _defaultFourCC) noexcept;

// What VidProps_Update changed.
constexpr unsigned kUpdatedInterlace = 1;
constexpr unsigned kUpdatedAspect = 2;
constexpr unsigned kUpdatedAspectMode = 4;
constexpr unsigned kUpdatedRate = 8;
constexpr unsigned kUpdatedAlpha = 16;
constexpr unsigned kUpdatedColours = 32;

// Takes over from `_source` what can change without touching a pixel.
unsigned VidProps_Update(VidProps& _target, const VidProps& _source) noexcept;

// The bytes of one picture with all its planes; 0 when they do not fit 31 bits.
int VidProps_BufferSize(const VidProps& _props) noexcept;

}  // namespace kx
