/*
 * Makes pictures out of other pictures: colour conversion, key extraction, mixing and halving.
 * Each result is built by giving MakePicture a function that fills a stretch of one row and reads
 * the source pictures for it, so effects can be stacked by passing one result to the next. Those
 * functions capture by value, which keeps the picture handles and settings with them after the
 * call has returned. Conversion and keys go through pairs of pixels, since two YCbCr pixels share
 * their chroma, while mixing and halving go byte by byte.
 */
#include "boards/effects.h"

#include <algorithm>

#include "boards/pixels.h"

namespace ntv2sim {
namespace {

// The arithmetic is in fixed point, with 16 bits behind the point.
constexpr int kPoint = 16;
constexpr int kOne = 1 << kPoint;
constexpr int kLumaRange = kWhiteLuma - kBlackLuma;
constexpr double kLumaScale = kLumaRange / 255.0;
constexpr double kChromaScale = 224 / 255.0;
constexpr int kSmallestHdHeight = 720;

// The cast cuts towards zero, so half a unit is added away from zero first to get the nearest
// value. Fixed(0.5) is 32768.
constexpr int Fixed(double _value) {
    return static_cast<int>(_value * kOne + (_value < 0 ? -0.5 : 0.5));
}

// The offset is a whole number, added after the shift, and the clamp comes last so that overshoot
// doesn't wrap in the byte. 98304 stands for 1.5: adding 32768 and shifting gives 2, and with an
// offset of 16 the result is 18.
uint8_t Round(int _fixed, int _offset = 0) {
    return static_cast<uint8_t>(std::clamp(((_fixed + kOne / 2) >> kPoint) + _offset, 0, 255));
}

// The members are in the byte order of a pixel: blue, green, red. The fourth byte, alpha, takes no
// part.
struct Weights {
    int blue;
    int green;
    int red;

    int Of(const uint8_t* _bgr) const { return blue * _bgr[0] + green * _bgr[1] + red * _bgr[2]; }
};

// The first three rows lead from RGB to YCbCr. fromCb and fromCr hold what one chroma component
// adds to blue, green and red on the way back.
struct Matrix {
    Weights luma;
    Weights cb;
    Weights cr;
    Weights fromCb;
    Weights fromCr;
};

// Green gets what red and blue leave of 1, so the chroma weights add up to zero, but for rounding,
// and grey has no chroma. The factors cb and cr bring the largest colour difference to half the
// chroma range: with 0.114 for blue, cb is about 0.496, and pure blue gives 255 * 0.886 * 0.496,
// or about 112.
constexpr Matrix MatrixFor(double _red, double _blue) {
    const double green = 1 - _red - _blue;
    const double cb = kChromaScale / (2 * (1 - _blue));
    const double cr = kChromaScale / (2 * (1 - _red));
    return {
        .luma = {Fixed(_blue * kLumaScale), Fixed(green * kLumaScale), Fixed(_red * kLumaScale)},
        .cb = {Fixed((1 - _blue) * cb), Fixed(-green * cb), Fixed(-_red * cb)},
        .cr = {Fixed(-_blue * cr), Fixed(-green * cr), Fixed((1 - _red) * cr)},
        .fromCb = {Fixed(1 / cb), Fixed(-_blue / green / cb), 0},
        .fromCr = {0, Fixed(-_red / green / cr), Fixed(1 / cr)},
    };
}

constexpr Matrix kBt601 = MatrixFor(0.299, 0.114);
constexpr Matrix kBt709 = MatrixFor(0.2126, 0.0722);

// Takes two pixels of four bytes and gives Cb, Y, Cr, Y. The chroma is the mean of both pixels,
// halved before rounding so that it is rounded once.
void PairToYcbcr(const Matrix& _matrix, const uint8_t* _in, uint8_t* _out) {
    _out[0] = Round((_matrix.cb.Of(_in) + _matrix.cb.Of(_in + 4)) / 2, kNoChroma);
    _out[1] = Round(_matrix.luma.Of(_in), kBlackLuma);
    _out[2] = Round((_matrix.cr.Of(_in) + _matrix.cr.Of(_in + 4)) / 2, kNoChroma);
    _out[3] = Round(_matrix.luma.Of(_in + 4), kBlackLuma);
}

void PairToRgb(const Matrix& _matrix, const uint8_t* _in, uint8_t* _out) {
    const int cb = _in[0] - kNoChroma;
    const int cr = _in[2] - kNoChroma;
    for (size_t pixel = 0; pixel < 2; ++pixel) {
        const int luma = (_in[2 * pixel + 1] - kBlackLuma) * Fixed(1 / kLumaScale);
        _out[4 * pixel] = Round(luma + _matrix.fromCb.blue * cb);
        _out[4 * pixel + 1] = Round(luma + _matrix.fromCb.green * cb + _matrix.fromCr.green * cr);
        _out[4 * pixel + 2] = Round(luma + _matrix.fromCr.red * cr);
        // YCbCr carries no alpha, so the pixel becomes opaque. KeyOf relies on this.
        _out[4 * pixel + 3] = kOpaque;
    }
}

// The picture in the other colour space, made from each pair of pixels by _convert.
template <typename Convert>
Picture ByPairs(const Picture& _picture, Convert _convert) {
    const Shape from = _picture->GetShape();
    const Shape to{from.width, from.height, !from.rgb};
    // Whole pairs are converted, so a read has to start on an even pixel and cover an even number
    // of them.
    return MakePicture(to, [=](int _y, int _x, int _count, uint8_t* _out) {
        Row row;
        _picture->Read(_y, _x, _count, row.data());
        const size_t inStep = from.Bytes(2);
        const size_t outStep = to.Bytes(2);
        for (size_t pair = 0; pair < static_cast<size_t>(_count / 2); ++pair) {
            _convert(row.data() + pair * inStep, _out + pair * outStep);
        }
    });
}

// The result lies between 0 and kOne. The coefficient is capped while still unsigned, before the
// cast, so a large register value can't turn negative.
int ForegroundShare(const MixerState& _mixer) {
    switch (_mixer.mode) {
    case NTV2MIXERMODE_FOREGROUND_ON: return kOne;
    case NTV2MIXERMODE_FOREGROUND_OFF: return 0;
    default: return static_cast<int>(std::min<ULWord>(_mixer.coefficient, kOne));
    }
}

}  // namespace

Picture Converted(const Picture& _picture, bool _toRgb) {
    if (_picture.IsRgb() == _toRgb) return _picture;
    // The matrix is chosen by the height of this very picture: 576 lines take BT.601, 720 take
    // BT.709. The lambdas below hold a copy of it.
    const Matrix matrix = _picture.Height() < kSmallestHdHeight ? kBt601 : kBt709;
    if (_toRgb) return ByPairs(_picture, [matrix](const uint8_t* _in, uint8_t* _out) { PairToRgb(matrix, _in, _out); });
    return ByPairs(_picture, [matrix](const uint8_t* _in, uint8_t* _out) { PairToYcbcr(matrix, _in, _out); });
}

// Conversion to RGB comes first, so that ByPairs flips the shape back to YCbCr and bytes 3 and 7
// are the alpha of the two pixels. An RGB picture passes through with its own alpha; 255 becomes
// white luma and 0 black.
Picture KeyOf(const Picture& _picture) {
    return ByPairs(Converted(_picture, true), [](const uint8_t* _in, uint8_t* _out) {
        _out[0] = kNoChroma;
        _out[1] = Round(_in[3] * Fixed(kLumaScale), kBlackLuma);
        _out[2] = kNoChroma;
        _out[3] = Round(_in[7] * Fixed(kLumaScale), kBlackLuma);
    });
}

Picture Mixed(const Picture& _foreground, const Picture& _key, const Picture& _background, const MixerState& _mixer) {
    const int share = ForegroundShare(_mixer);
    const NTV2MixerKeyerInputControl control = _mixer.foreground;
    return MakePicture(_foreground->GetShape(), [=](int _y, int _x, int _count, uint8_t* _out) {
        Row key;
        Row background;
        // The foreground is read straight into the output and then mixed in place.
        _foreground->Read(_y, _x, _count, _out);
        _key->Read(_y, _x, _count, key.data());
        _background->Read(_y, _x, _count, background.data());
        for (size_t i = 0; i < _foreground->GetShape().Bytes(_count); ++i) {
            // Odd bytes are luma, so i | 1 finds the key's luma for a chroma byte too: bytes 0 and
            // 1 use key byte 1, bytes 2 and 3 use key byte 3. Key values outside the legal range
            // are clamped.
            const int opacity = std::clamp(key[i | 1U] - kBlackLuma, 0, kLumaRange);
            const int cover = control == NTV2MIXERINPUTCONTROL_FULLRASTER ? share : share * opacity / kLumaRange;
            // A shaped foreground is already multiplied by its key.
            const int gain = control == NTV2MIXERINPUTCONTROL_SHAPED ? share : cover;
            // Weights apply to the distance from black or from neutral chroma, and Round adds that
            // level back. With a share of 0 the background comes out unchanged.
            const int zero = i % 2 == 0 ? kNoChroma : kBlackLuma;
            _out[i] = Round((_out[i] - zero) * gain + (background[i] - zero) * (kOne - cover), zero);
        }
    });
}

Picture Halved(const Picture& _picture) {
    const Shape shape{_picture.Width() / 2, _picture.Height() / 2, _picture.IsRgb()};
    return MakePicture(shape, [=](int _y, int _x, int _count, uint8_t* _out) {
        Row upper;
        Row lower;
        _picture->Read(2 * _y, 2 * _x, 2 * _count, upper.data());
        _picture->Read(2 * _y + 1, 2 * _x, 2 * _count, lower.data());
        for (size_t i = 0; i < shape.Bytes(_count); ++i) {
            // A component comes again after four bytes, but luma after two.
            const size_t step = !shape.rgb && i % 2 == 1 ? 2 : 4;
            // Finds the first of two neighbouring source components. Output luma byte 3 has step 2
            // and takes bytes 5 and 7; chroma byte 2 has step 4 and takes bytes 2 and 6; RGB byte
            // 5 takes bytes 9 and 13.
            const size_t first = i / step * 2 * step + i % step;
            const int sum = upper[first] + upper[first + step] + lower[first] + lower[first + step];
            // Adding 2 rounds to the nearest value. Four times 255 gives 1022 / 4 = 255, so the
            // byte can't overflow.
            _out[i] = static_cast<uint8_t>((sum + 2) / 4);
        }
    });
}

}  // namespace ntv2sim
