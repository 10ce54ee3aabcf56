#include <algorithm>

#include "ntv2formatdescriptor.h"
#include "ntv2utils.h"

namespace {

constexpr ULWord kPageBytes = 4096;
constexpr ULWord kPlanar525Height = 480;

struct Raster {
    NTV2Standard standard = NTV2_STANDARD_INVALID;
    ULWord width = 0;
    ULWord height = 0;
    ULWord tallVancLines = 0;
    ULWord tallerVancLines = 0;
    ULWord field1Line = 0;
    ULWord field2Line = 0;
};

constexpr Raster kRasters[] = {
    {NTV2_STANDARD_525, 720, 486, 22, 28, 21, 283},       {NTV2_STANDARD_625, 720, 576, 22, 36, 23, 336},
    {NTV2_STANDARD_720, 1280, 720, 20, 20, 26, 27},       {NTV2_STANDARD_1080, 1920, 1080, 32, 34, 21, 584},
    {NTV2_STANDARD_1080p, 1920, 1080, 32, 34, 42, 43},    {NTV2_STANDARD_2Kx1080i, 2048, 1080, 32, 34, 21, 584},
    {NTV2_STANDARD_2Kx1080p, 2048, 1080, 32, 34, 42, 43}, {NTV2_STANDARD_2K, 2048, 1556, 32, 32, 211, 1201},
    {NTV2_STANDARD_3840i, 3840, 2160, 0, 0, 0, 0},        {NTV2_STANDARD_3840x2160p, 3840, 2160, 0, 0, 42, 43},
    {NTV2_STANDARD_3840HFR, 3840, 2160, 0, 0, 42, 43},    {NTV2_STANDARD_4096i, 4096, 2160, 0, 0, 0, 0},
    {NTV2_STANDARD_4096x2160p, 4096, 2160, 0, 0, 42, 43}, {NTV2_STANDARD_4096HFR, 4096, 2160, 0, 0, 42, 43},
    {NTV2_STANDARD_7680, 7680, 4320, 0, 0, 42, 43},       {NTV2_STANDARD_8192, 8192, 4320, 0, 0, 42, 43},
};

// A row of the first plane is made of whole groups of pixels. No board has 10-bit ARGB, so it has no layout.
struct Packing {
    NTV2FrameBufferFormat format;
    ULWord groupPixels;
    ULWord groupBytes;
};

constexpr Packing kPackings[] = {
    {NTV2_FBF_10BIT_YCBCR, 48, 128},    {NTV2_FBF_8BIT_YCBCR, 2, 4},
    {NTV2_FBF_8BIT_YCBCR_YUY2, 2, 4},   {NTV2_FBF_ARGB, 1, 4},
    {NTV2_FBF_10BIT_RGB, 1, 4},         {NTV2_FBF_8BIT_YCBCR_420PL3, 1, 1},
    {NTV2_FBF_8BIT_YCBCR_422PL3, 1, 1},
};

Raster RasterOf(NTV2Standard _standard) {
    const auto* raster = std::ranges::find(kRasters, _standard, &Raster::standard);
    return raster != std::end(kRasters) ? *raster : Raster{};
}

constexpr ULWord DivideRoundingUp(ULWord _value, ULWord _divisor) {
    return (_value + _divisor - 1) / _divisor;
}

}  // namespace

NTV2FormatDescriptor::NTV2FormatDescriptor(NTV2Standard _standard, NTV2FrameBufferFormat _pixelFormat,
                                           NTV2VANCMode _vancMode) {
    if (_vancMode == NTV2_VANCMODE_OFF || !NTV2_IS_FBF_PLANAR(_pixelFormat))
        Describe(_standard, _pixelFormat, _vancMode);
}

NTV2FormatDescriptor::NTV2FormatDescriptor(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat,
                                           NTV2VANCMode _vancMode) {
    Describe(GetNTV2StandardFromVideoFormat(_format), _pixelFormat, _vancMode);
    if (IsValid()) m_format = _format;
}

void NTV2FormatDescriptor::Describe(NTV2Standard _standard, NTV2FrameBufferFormat _pixelFormat,
                                    NTV2VANCMode _vancMode) {
    const auto* packing = std::ranges::find(kPackings, _pixelFormat, &Packing::format);
    if (!NTV2_IS_VALID_STANDARD(_standard) || packing == std::end(kPackings)) return;
    if (_vancMode >= NTV2_VANCMODE_INVALID) return;

    const Raster raster = RasterOf(_standard);
    m_pixelFormat = _pixelFormat;
    m_width = raster.width;
    m_height = _standard == NTV2_STANDARD_525 && NTV2_IS_FBF_PLANAR(_pixelFormat) ? kPlanar525Height : raster.height;
    if (_vancMode == NTV2_VANCMODE_TALL) m_vancLines = raster.height + raster.tallVancLines - m_height;
    if (_vancMode == NTV2_VANCMODE_TALLER) m_vancLines = raster.height + raster.tallerVancLines - m_height;
    m_rowBytes = DivideRoundingUp(m_width, packing->groupPixels) * packing->groupBytes;
}

UWord NTV2FormatDescriptor::GetNumPlanes() const {
    if (!IsValid()) return 0;
    return NTV2_IS_FBF_PLANAR(m_pixelFormat) ? 3 : 1;
}

ULWord NTV2FormatDescriptor::GetBytesPerRow(UWord _plane) const {
    if (_plane >= GetNumPlanes()) return 0;
    return _plane == 0 ? m_rowBytes : m_rowBytes / 2;
}

ULWord NTV2FormatDescriptor::GetTotalRasterBytes(UWord _plane) const {
    const bool halfHeight = _plane > 0 && m_pixelFormat == NTV2_FBF_8BIT_YCBCR_420PL3;
    return GetBytesPerRow(_plane) * GetFullRasterHeight() / (halfHeight ? 2 : 1);
}

ULWord NTV2FormatDescriptor::GetTotalBytes() const {
    ULWord total = 0;
    for (UWord plane = 0; plane < GetNumPlanes(); ++plane) total += GetTotalRasterBytes(plane);
    return total;
}

ULWord GetVideoActiveSize(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat, NTV2VANCMode _vancMode) {
    return NTV2FormatDescriptor(_format, _pixelFormat, _vancMode).GetTotalBytes();
}

ULWord GetVideoWriteSize(NTV2VideoFormat _format, NTV2FrameBufferFormat _pixelFormat, NTV2VANCMode _vancMode) {
    return DivideRoundingUp(GetVideoActiveSize(_format, _pixelFormat, _vancMode), kPageBytes) * kPageBytes;
}

bool IsRGBFormat(NTV2FrameBufferFormat _format) {
    return NTV2_IS_FBF_RGB(_format);
}

bool Is8BitFrameBufferFormat(NTV2FrameBufferFormat _format) {
    return _format == NTV2_FBF_8BIT_YCBCR || _format == NTV2_FBF_8BIT_YCBCR_YUY2 || _format == NTV2_FBF_ARGB;
}

NTV2SmpteLineNumber::NTV2SmpteLineNumber(NTV2Standard _standard)
    : smpteFirstActiveLine(RasterOf(_standard).field1Line),
      smpteSecondActiveLine(RasterOf(_standard).field2Line),
      firstFieldTop(_standard != NTV2_STANDARD_525) {}

ULWord NTV2SmpteLineNumber::GetFirstActiveLine(NTV2FieldID _field) const {
    if (_field >= NTV2_FIELD_INVALID) return 0;
    return (_field == NTV2_FIELD0) == firstFieldTop ? smpteFirstActiveLine : smpteSecondActiveLine;
}
