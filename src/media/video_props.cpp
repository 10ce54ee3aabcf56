/*
 * Completes, compares, merges and updates video property records, and works out the buffer size of
 * a picture. Normalizing is the centre: it starts from the row of a named format or looks for a
 * format that fits the given values, then adjusts size and row bytes to what the pixel format
 * allows. Comparison works on normalized copies, and the buffer size does so when row bytes or
 * height are missing. Zero in a field means that it is left open, and the sign of a height gives
 * the direction of the rows. No state is kept between calls.
 */
#include "media/video_props.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "log/log.h"

namespace kx {
namespace {

bool HasPictureSize(const VidProps& _props) noexcept {
    return _props.width > 0 && _props.height != 0;
}

// Compared with the height without its sign, so 720 lines count as HD and 576 as SD.
constexpr int kShortestHd = 720;
// In frames a second. A field order is taken over at 29.97 but not at 50.
constexpr double kInterlacedRatesBelow = 35.0;

// Saturates, since a host may pass any value.
int Magnitude(int _value) noexcept {
    // The absolute value of INT_MIN does not fit an int, so it is first raised to -INT_MAX and
    // comes out as INT_MAX.
    return std::abs(std::max(_value, -INT_MAX));
}

// A sign of 0 counts as positive: 1080 with -1 gives -1080, and -1080 with 0 gives 1080.
int WithSignOf(int _value, int _sign) noexcept {
    return _sign < 0 ? -Magnitude(_value) : Magnitude(_value);
}

bool HasAspect(const VidProps& _props) noexcept {
    return _props.aspectX != 0 && _props.aspectY != 0;
}

bool HasSize(const VidProps& _props) noexcept {
    return _props.width != 0 && _props.height != 0;
}

bool IsInterlaced(const VidProps& _props) noexcept {
    // An order stated in the record wins over that of its format. eMVF_Custom has eMI_Auto in its
    // row, so a custom record without an order counts as not interlaced.
    const int order = _props.eInterlace != eMI_Auto ? _props.eInterlace : VideoFormat_GetRow(_props.videoFormat).scan;
    return order == eMI_TopFirst || order == eMI_BottomFirst;
}

void CopyAspect(VidProps& _target, const VidProps& _source) noexcept {
    _target.aspectX = _source.aspectX;
    _target.aspectY = _source.aspectY;
}

// YUV pixels come in pairs, and their rows always run from the top.
void FitYuvSize(VidProps& _props) noexcept {
    if (Img_IsRGB(_props.fourCC)) return;
    _props.width &= ~1;
    _props.height = Magnitude(_props.height);
}

// The record of the format that `_given` names, overlaid with what `_given` says itself.
VidProps OverlayOnFormat(const VidProps& _given, bool _defaultFourCC) noexcept {
    VidProps props = VidProps_FromFormat(_given.videoFormat, _given.fourCC, _given.eInterlace, _defaultFourCC);
    if (_given.rate < 0) props.rate = -props.rate;
    props.aspectMode = _given.aspectMode;
    if (_given.rate != 0 && HasSize(_given)) props.videoFormat = VideoFormat_FromProps(_given, false);
    if (HasAspect(_given)) CopyAspect(props, _given);

    // A height of 1 or -1 gives only the direction of the rows.
    if (_given.height != 0) {
        // With a format height of 576, a given -1 results in -576, while a given 288 replaces the
        // height.
        props.height = Magnitude(_given.height) == 1 ? WithSignOf(props.height, _given.height) : _given.height;
    }
    if (_given.width != 0) props.width = _given.width;
    // Has to follow the width and height, because the row size is worked out from the record as it
    // stands by then.
    props.nRowBytes = _given.nRowBytes != 0 ? _given.nRowBytes : Img_RowSizeM(props);
    return props;
}

// Raises row bytes that are missing or too short to the least that a row needs, and keeps longer
// ones as padding. The sign survives: with a least size of 3840, 0 becomes 3840, -100 becomes
// -3840 and 4096 stays.
void FitRowBytes(VidProps& _props) noexcept {
    const int least = Img_RowSizeM(_props);
    KX_ASSERT_TEXT(_props.nRowBytes == 0 || Magnitude(_props.nRowBytes) >= least,
                   "_pVidProps->nRowBytes == 0 || ( ((_pVidProps->nRowBytes) >= 0)? (_pVidProps->nRowBytes) : "
                   "-(_pVidProps->nRowBytes) ) >= (int)Img_RowSizeM( _pVidProps )");
    if (Magnitude(_props.nRowBytes) <= least) _props.nRowBytes = WithSignOf(least, _props.nRowBytes);
}

// An aspect ratio counts only when both records state one and neither ignores it. The terms are
// compared as they are, so 16:9 and 32:18 differ. Two records with the same named format need no
// matching rate.
bool IsSamePicture(const VidProps& _left, const VidProps& _right) noexcept {
    const auto aspectCounts = [](const VidProps& _props) {
        return HasAspect(_props) && _props.aspectMode != kAspectModeIgnore;
    };
    const bool aspectsDiffer = aspectCounts(_left) && aspectCounts(_right) &&
                               (_left.aspectX != _right.aspectX || _left.aspectY != _right.aspectY);
    const bool sameFormat = _left.videoFormat != eMVF_Custom && _left.videoFormat == _right.videoFormat;
    return _left.fourCC == _right.fourCC && _left.width == _right.width && _left.height == _right.height &&
           _left.eInterlace == _right.eInterlace && !aspectsDiffer &&
           (sameFormat || Rate_IsSame(_left.rate, _right.rate));
}

// Needs the merged FourCC to be settled, since the defaults' row bytes are reused only for the
// same FourCC. Half a size counts as none, and then both dimensions come from the defaults. An RGB
// request without a size over 1920x1080 YUV defaults becomes 1920x-1080, which makes its rows run
// bottom-up.
void MergeSize(VidProps& _merged, const VidProps& _requested, const VidProps& _defaults) noexcept {
    const bool defaultsAreRgb = Img_IsRGB(_defaults.fourCC);
    bool bottomUp = _requested.fourCC == 0 && defaultsAreRgb && _defaults.height < 0;
    if (!HasSize(_requested)) {
        _merged.width = _defaults.width;
        _merged.height = _defaults.height;
        const bool sameRows = _defaults.nRowBytes != 0 && _merged.fourCC == _defaults.fourCC;
        _merged.nRowBytes = sameRows ? _defaults.nRowBytes : Img_RowSizeM(_merged);
        bottomUp = bottomUp || (Img_IsRGB(_requested.fourCC) && !defaultsAreRgb && _requested.height <= 0);
    }
    if (bottomUp) _merged.height = -Magnitude(_merged.height);
}

bool UpdateInterlace(VidProps& _target, int _order) noexcept {
    if (_order == eMI_Invert) {
        if (_target.eInterlace == eMI_TopFirst) {
            _target.eInterlace = eMI_BottomFirst;
        } else if (_target.eInterlace == eMI_BottomFirst) {
            _target.eInterlace = eMI_TopFirst;
        }
    } else if (_order == eMI_OneField) {
        _target.eInterlace = eMI_TopFirst;
    } else if (_order != eMI_Auto && _order != eMI_Progressive && _target.rate < kInterlacedRatesBelow) {
        _target.eInterlace = _order;
    } else {
        return false;
    }
    return true;
}

// Counts the bytes after the first plane, where packed formats have none. For NV12 with rows of
// 1920 bytes and 1080 lines, this is 1920 * 540 = 1036800.
int64_t ChromaBytes(uint32_t _fourCC, int64_t _rowBytes, int64_t _lines) noexcept {
    if (!Img_IsPlanar(_fourCC)) return 0;
    if (_fourCC == kFourCC_Y444) return 2 * _rowBytes * _lines;
    if (_fourCC == kFourCC_NV12) return _rowBytes * (_lines / 2);
    return 2 * (_rowBytes / 2) * (Img_Is420(_fourCC) ? _lines / 2 : _lines);
}

}  // namespace

// The order of the steps matters: the format supplies or replaces the size first, then the size is
// trimmed to suit the pixels, and the row bytes are fitted last because they depend on the final
// width. A disabled record is returned untouched.
uint32_t VidProps_Normalize(VidProps& _props, bool _defaultFourCC) noexcept {
    if (_props.videoFormat == eMVF_Disabled) return eMVF_Disabled;
    // Half an aspect ratio, such as 16:0, is cleared entirely so that the format can supply both
    // terms.
    if (!HasAspect(_props)) CopyAspect(_props, {});

    if (_props.videoFormat == eMVF_Custom) {
        _props.videoFormat = VideoFormat_FromProps(_props, true);
    } else if (VideoFormat_GetRate(_props.videoFormat) == 0.0) {
        return eMVF_Custom;
    } else {
        _props = OverlayOnFormat(_props, _defaultFourCC);
    }

    FitYuvSize(_props);
    if (_props.fourCC == kFourCC_r210) _props.height = -Magnitude(_props.height);
    // Two fields, or chroma shared between line pairs, need an even number of lines. The remainder
    // takes the sign of the height, so 1081 becomes 1080 and -1081 becomes -1080.
    if (IsInterlaced(_props) || Img_Is420(_props.fourCC)) _props.height -= _props.height % 2;
    FitRowBytes(_props);
    return _props.videoFormat;
}

bool VidProps_IsEmpty(const VidProps& _props) noexcept {
    return _props.videoFormat == eMVF_Custom && _props.fourCC == 0 && _props.width == 0 && _props.height == 0 &&
           _props.nRowBytes == 0 && _props.eInterlace == eMI_Auto && _props.aspectX == 0 && _props.aspectY == 0 &&
           _props.rate == 0.0 && _props.aspectMode == 0 && _props.gpuFormat == 0;
}

// Looser than VidProps_IsEmpty: a negative rate, a width without a height or a row size alone
// still counts as blank. Writing the rate test as a negation makes NaN count as no rate.
bool VidProps_IsBlank(const VidProps& _props) noexcept {
    return !(_props.rate > 0) && _props.videoFormat == eMVF_Custom && _props.fourCC == 0 &&
           !(_props.aspectX > 0 && _props.aspectY > 0) && !HasPictureSize(_props) && _props.eInterlace == eMI_Auto;
}

bool VidProps_IsSet(const VidProps& _props) noexcept {
    if (_props.videoFormat != eMVF_Custom) return _props.videoFormat != eMVF_Disabled;
    return HasPictureSize(_props) && _props.fourCC != 0;
}

// Works on copies and leaves both arguments unchanged. Above Picture, the levels build on each
// other through their numeric order, and the row direction is ignored.
bool VidProps_IsEqual(const VidProps& _left, const VidProps& _right, VidCompare _level) noexcept {
    const VidProps left = VidProps_Normalized(_left);
    const VidProps right = VidProps_Normalized(_right);
    if (_level == VidCompare::Picture) return IsSamePicture(left, right);
    return left.width == right.width && Magnitude(left.height) == Magnitude(right.height) &&
           (_level < VidCompare::SizeAndFourCC || left.fourCC == right.fourCC) &&
           (_level < VidCompare::Buffer || left.nRowBytes == right.nRowBytes);
}

VidProps VidProps_Merge(const VidProps& _requested, const VidProps& _defaults, bool _defaultFourCC) noexcept {
    if (VidProps_IsEmpty(_requested)) return _defaults;
    VidProps merged = _requested;
    if (merged.videoFormat == eMVF_Disabled) return merged;

    // Has to precede the choice of FourCC, which depends on whether the merged picture is
    // interlaced.
    if (merged.eInterlace == eMI_Auto) merged.eInterlace = _defaults.eInterlace;
    if (merged.fourCC == 0) {
        // In 4:2:0 the two fields would share their chroma rows.
        merged.fourCC = IsInterlaced(merged) && Img_Is420(_defaults.fourCC) ? kFourCC_YV16 : _defaults.fourCC;
    }
    if (merged.aspectMode == 0) merged.aspectMode = _defaults.aspectMode;
    MergeSize(merged, _requested, _defaults);
    if (!HasAspect(merged)) CopyAspect(merged, _defaults);
    if (!(merged.rate > 0)) merged.rate = _defaults.rate;
    if (_defaultFourCC && merged.fourCC == 0 && merged.width > 0 && merged.height != 0) {
        merged.fourCC = Magnitude(merged.height) >= kShortestHd ? kFourCC_HDYC : kFourCC_UYVY;
    }
    FitYuvSize(merged);
    if (merged.nRowBytes == 0) merged.nRowBytes = Img_RowSizeM(merged);
    return merged;
}

unsigned VidProps_Update(VidProps& _target, const VidProps& _source) noexcept {
    unsigned changed = UpdateInterlace(_target, _source.eInterlace) ? kUpdatedInterlace : 0;
    if (HasAspect(_source)) {
        CopyAspect(_target, _source);
        changed |= kUpdatedAspect;
    }
    if (_source.aspectMode != 0) {
        _target.aspectMode = _source.aspectMode;
        changed |= kUpdatedAspectMode;
    }
    if (_source.rate != 0.0) {
        _target.rate = _source.rate;
        changed |= kUpdatedRate;
    }
    if (_target.fourCC != _source.fourCC && Img_IsSameFourCC(_target.fourCC, _source.fourCC)) {
        _target.fourCC = _source.fourCC;
        changed |= Img_IsRGB(_source.fourCC) ? kUpdatedAlpha : kUpdatedColours;
    }
    // A named format implies a rate and a field order, so once either is taken over the old name
    // may no longer fit.
    if (changed & (kUpdatedInterlace | kUpdatedRate)) _target.videoFormat = eMVF_Custom;
    return changed;
}

int VidProps_BufferSize(const VidProps& _props) noexcept {
    const VidProps props = _props.nRowBytes <= 0 || _props.height == 0 ? VidProps_Normalized(_props) : _props;
    const int leastRowBytes = Img_RowSizeM(props);
    if (leastRowBytes == 0 && props.width > 0 && Img_IsKnownFourCC(props.fourCC)) return 0;

    const int64_t rowBytes = std::max(Magnitude(props.nRowBytes), leastRowBytes);
    const int64_t lines = Magnitude(props.height);
    // Checked before the chroma is added: the product of two ints fits 64 bits, but three times
    // the largest one would not.
    if (rowBytes * lines > INT_MAX) return 0;
    const int64_t size = rowBytes * lines + ChromaBytes(props.fourCC, rowBytes, lines);
    return size <= INT_MAX ? static_cast<int>(size) : 0;
}

}  // namespace kx
