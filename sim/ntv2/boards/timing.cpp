/*
 * Reduces each video format value to a Raster by quartering it down to its base, and answers
 * questions about formats from a table of these. Describe fills the table on the first call of
 * RasterOf; Enlarge goes the other way, from a base back to full size at a chosen level. The
 * sample counts add an audio cadence that repeats every five frames.
 */
#include "boards/timing.h"

#include <array>

#include "ntv2formatdescriptor.h"
#include "ntv2utils.h"

namespace ntv2sim {
namespace {

constexpr size_t kFormatValues = 512;
constexpr uint64_t kCadenceFrames = 5;

struct Levels {
    NTV2VideoFormat a;
    NTV2VideoFormat b;
};

constexpr Levels kLevels[] = {
    {NTV2_FORMAT_1080p_5000_A, NTV2_FORMAT_1080p_5000_B},
    {NTV2_FORMAT_1080p_5994_A, NTV2_FORMAT_1080p_5994_B},
    {NTV2_FORMAT_1080p_6000_A, NTV2_FORMAT_1080p_6000_B},
    {NTV2_FORMAT_1080p_2K_4795_A, NTV2_FORMAT_1080p_2K_4795_B},
    {NTV2_FORMAT_1080p_2K_4800_A, NTV2_FORMAT_1080p_2K_4800_B},
    {NTV2_FORMAT_1080p_2K_5000_A, NTV2_FORMAT_1080p_2K_5000_B},
    {NTV2_FORMAT_1080p_2K_5994_A, NTV2_FORMAT_1080p_2K_5994_B},
    {NTV2_FORMAT_1080p_2K_6000_A, NTV2_FORMAT_1080p_2K_6000_B},
};

NTV2VideoFormat Enlarge(const Raster& _raster, Level _level) {
    NTV2VideoFormat format = _raster.base;
    // The level is swapped before the doubling, because the table lists only 1080-line pairs; a
    // base in no pair stays as it is at either level.
    for (const Levels& levels : kLevels) {
        if (format == levels.a || format == levels.b) format = _level == Level::A ? levels.a : levels.b;
    }
    for (int i = 0; i < _raster.doublings; ++i) {
        format = GetQuadSizedVideoFormat(format, false);
    }
    return format;
}

Raster Describe(NTV2VideoFormat _format) {
    Raster raster;
    raster.base = _format;
    // Ends at a format that the SDK returns unchanged because it has no quarter: 4K takes one
    // step, 8K two.
    while (GetQuarterSizedVideoFormat(raster.base) != raster.base) {
        raster.base = GetQuarterSizedVideoFormat(raster.base);
        ++raster.doublings;
    }
    raster.canonical = Enlarge(raster, Level::A);
    raster.rate = GetNTV2FrameRateFromVideoFormat(raster.canonical);

    const NTV2FormatDescriptor layout(raster.canonical, NTV2_FBF_8BIT_YCBCR);
    ULWord frames = 0;
    ULWord seconds = 0;
    if (!layout.IsValid() || !GetFramesPerSecond(raster.rate, frames, seconds)) return {};
    raster.width = static_cast<int>(layout.GetRasterWidth());
    raster.height = static_cast<int>(layout.GetVisibleRasterHeight());
    // Converted to Time before dividing, as whole seconds would truncate to 0: for 59.94, 1001 s
    // are 240,240,000 units, which over 60,000 frames gives 4004.
    raster.period = Time(std::chrono::seconds(seconds)) / frames;
    return raster;
}

}  // namespace

const Raster& RasterOf(NTV2VideoFormat _format) {
    // Describe must not call RasterOf, which would re-enter this initialisation. Afterwards the
    // table is only read, so references into it stay valid; at() throws for values from 512 up.
    static const auto rasters = [] {
        std::array<Raster, kFormatValues> all;
        for (size_t value = 0; value < all.size(); ++value) {
            all[value] = Describe(static_cast<NTV2VideoFormat>(value));
        }
        return all;
    }();
    return rasters.at(_format);
}

bool Agree(NTV2VideoFormat _first, NTV2VideoFormat _second) {
    return RasterOf(_first).canonical == RasterOf(_second).canonical;
}

NTV2VideoFormat AtLevel(NTV2VideoFormat _format, Level _level) {
    return Enlarge(RasterOf(_format), _level);
}

NTV2VideoFormat QuadLinkPayloadId(NTV2VideoFormat _quarter) {
    return GetQuadSizedVideoFormat(AtLevel(_quarter, Level::A), true);
}

NTV2VideoFormat SquarePayloadId(NTV2VideoFormat _quarter) {
    return AtLevel(_quarter, Level::A);
}

NTV2VideoFormat Spelled(NTV2VideoFormat _format, bool _squares) {
    const Raster& raster = RasterOf(_format);
    return raster.doublings == 1 ? GetQuadSizedVideoFormat(raster.base, _squares) : _format;
}

int SamplesInFrame(NTV2VideoFormat _format, NTV2AudioRate _rate, uint64_t _frame) {
    const auto phase = static_cast<ULWord>(_frame % kCadenceFrames);
    return static_cast<int>(GetAudioSamplesPerFrame(RasterOf(_format).rate, _rate, phase));
}

uint64_t SamplesBeforeFrame(NTV2VideoFormat _format, NTV2AudioRate _rate, uint64_t _frame) {
    uint64_t samples = 0;
    for (uint64_t phase = 0; phase < kCadenceFrames; ++phase) {
        // How often this phase occurred before _frame: before frame 7, phases 0 and 1 came twice
        // and phases 2 to 4 once. The cost does not grow with _frame.
        const uint64_t frames = _frame / kCadenceFrames + (phase < _frame % kCadenceFrames ? 1 : 0);
        samples += frames * SamplesInFrame(_format, _rate, phase);
    }
    return samples;
}

}  // namespace ntv2sim
