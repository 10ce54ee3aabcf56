// The table of video formats, and the ways from a format to its properties and back. Any thread may call these.
#pragma once

#include <kestrix/media.h>

#include <span>

namespace kx {

// VideoFormatRow::sizeClass.
constexpr int kSizeSD = 0;
constexpr int kSizeHD = 1;
constexpr int kSize2K = 2;
constexpr int kSize4K = 4;
constexpr int kSize4KHighRate = 8;  // from 50 frames a second
constexpr int kSize8KUhd = 16;
constexpr int kSize8KDci = 32;
constexpr int kSizeNone = -1;

struct VideoFormatRow {
    eMVideoFormat format;
    const wchar_t* enumName;
    const wchar_t* displayName;
    int rateNumerator;
    int rateDenominator;
    eMInterlace scan;
    int width;
    int height;
    short aspectX;
    short aspectY;
    int sizeClass;
    int blankingLines;

    constexpr double Rate() const noexcept { return static_cast<double>(rateNumerator) / rateDenominator; }
};

// Indexed by eMVideoFormat.
std::span<const VideoFormatRow> VideoFormat_Table() noexcept;

// The row that the low byte of `_format` selects. A format without one gets that of eMVF_Custom, which says nothing.
const VideoFormatRow& VideoFormat_GetRow(uint32_t _format) noexcept;

inline double VideoFormat_GetRate(uint32_t _format) noexcept {
    return VideoFormat_GetRow(_format).Rate();
}

// With `_defaultFourCC`, no FourCC means "UYVY" for SD and "HDYC" for all else.
VidProps VidProps_FromFormat(uint32_t _format, uint32_t _fourCC = 0, int _interlace = eMI_Auto,
                             bool _defaultFourCC = true) noexcept;

// eMVF_Custom when no format matches. Unless `_strict`, an SD or HD picture may include its vertical blanking.
eMVideoFormat VideoFormat_FromProps(const VidProps& _props, bool _strict) noexcept;

// Whether two frame rates agree within 0.01.
bool Rate_IsSame(double _left, double _right) noexcept;

// In 100 ns; `_default` for a rate that is not positive. A duration near that of a broadcast rate is made exact.
double Rate2FrameDuration(double _rate, double _default) noexcept;

}  // namespace kx
