#include "media/video_format.h"

#include <cmath>

#include "base/clock.h"
#include "base/numbers.h"
#include "media/fourcc.h"

namespace kx {
namespace {

constexpr int kSdWidth = 720;
constexpr int kShortestNtsc = 480;
constexpr int kTallestPal = 615;
constexpr int kTallestNtsc = 525;
constexpr double kWideAspectAbove = 1.4;

struct ExactDuration {
    int64_t from;
    int64_t to;
    double duration;
};

constexpr ExactDuration kExactDurations[] = {
    {166'600, 166'700, 1e7 / 60}, {166'800, 166'900, 1.001e7 / 60}, {199'950, 200'050, 1e7 / 50},
    {333'300, 333'400, 1e7 / 30}, {333'600, 333'700, 1.001e7 / 30}, {399'950, 400'050, 1e7 / 25},
    {416'600, 416'700, 1e7 / 24}, {417'000, 417'200, 1.001e7 / 24},
};

int64_t Lines(const VidProps& _props) noexcept {
    return std::abs(int64_t{_props.height});
}

bool IsWide(const VidProps& _props) noexcept {
    if (_props.aspectX > 0 && _props.aspectY > 0) return 1.0 * _props.aspectX / _props.aspectY > kWideAspectAbove;
    return _props.width / static_cast<double>(Lines(_props)) > kWideAspectAbove;
}

// SD goes by rate and aspect, whatever the field order.
eMVideoFormat SdFormat(const VidProps& _props, bool _strict) noexcept {
    const auto matches = [&](eMVideoFormat _format, int _shortest, int _tallest) {
        const VideoFormatRow& row = VideoFormat_GetRow(_format);
        return Lines(_props) >= _shortest && Lines(_props) <= (_strict ? row.height : _tallest) &&
               Rate_IsSame(_props.rate, row.Rate());
    };
    if (matches(eMVF_PAL, VideoFormat_GetRow(eMVF_PAL).height, kTallestPal)) {
        return IsWide(_props) ? eMVF_PAL_16x9 : eMVF_PAL;
    }
    if (matches(eMVF_NTSC, kShortestNtsc, kTallestNtsc)) return IsWide(_props) ? eMVF_NTSC_16x9 : eMVF_NTSC;
    return matches(eMVF_NTSC_2398p, kShortestNtsc, kTallestNtsc) ? eMVF_NTSC_2398p : eMVF_Custom;
}

bool Matches(const VideoFormatRow& _row, const VidProps& _props, bool _strict) noexcept {
    const int tallest = _row.height + (_strict ? 0 : _row.blankingLines);
    return _row.sizeClass != kSizeNone && _row.width == _props.width && Lines(_props) >= _row.height &&
           Lines(_props) <= tallest && Rate_IsSame(_props.rate, _row.Rate()) &&
           (_props.eInterlace == eMI_Auto || _props.eInterlace == _row.scan);
}

// Where the field order is left open and both scans exist, HD is taken as interlaced and 4K as progressive.
bool HasUsualScan(const VideoFormatRow& _row) noexcept {
    return (_row.sizeClass == kSizeHD) != (_row.scan == eMI_Progressive);
}

}  // namespace

VidProps VidProps_FromFormat(uint32_t _format, uint32_t _fourCC, int _interlace, bool _defaultFourCC) noexcept {
    if (_format == eMVF_Custom) return {};
    const VideoFormatRow& row = VideoFormat_GetRow(_format);
    const auto factor = [&](uint32_t _flag) { return (_format & kFormatScaled) && (_format & _flag) ? 2 : 1; };

    VidProps props{.videoFormat = _format, .fourCC = _fourCC};
    if (_defaultFourCC && _fourCC == 0) props.fourCC = row.sizeClass == kSizeSD ? kFourCC_UYVY : kFourCC_HDYC;
    props.width = row.width * factor(kFormatDoubleWidth);
    props.height = row.height * factor(kFormatDoubleHeight) * (Img_IsRGB(props.fourCC) ? -1 : 1);
    props.nRowBytes = Img_RowSizeM(props);
    props.eInterlace = _interlace == eMI_Auto ? row.scan : _interlace;
    props.aspectX = row.aspectX;
    props.aspectY = row.aspectY;
    props.rate = row.Rate();
    return props;
}

eMVideoFormat VideoFormat_FromProps(const VidProps& _props, bool _strict) noexcept {
    if (_props.width == kSdWidth) return SdFormat(_props, _strict);
    eMVideoFormat found = eMVF_Custom;
    for (const VideoFormatRow& row : VideoFormat_Table()) {
        if (Matches(row, _props, _strict) && (found == eMVF_Custom || HasUsualScan(row))) found = row.format;
    }
    return found;
}

bool Rate_IsSame(double _left, double _right) noexcept {
    return std::abs(_left - _right) < 0.01;
}

double Rate2FrameDuration(double _rate, double _default) noexcept {
    const double duration = _rate > 0 ? kTicksPerSecond / _rate : _default;
    const int64_t rounded = RoundToInt64(duration);
    for (const ExactDuration& exact : kExactDurations) {
        if (rounded >= exact.from && rounded <= exact.to) return exact.duration;
    }
    return duration;
}

}  // namespace kx
