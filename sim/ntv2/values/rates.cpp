#include <algorithm>
#include <array>

#include "ntv2utils.h"

namespace {

constexpr ULWord kCadenceLength = 5;
constexpr ULWord kBaseSampleRate = 48000;

struct RateRow {
    NTV2FrameRate rate;
    ULWord numerator;
    ULWord denominator;
    // Rates of one family can share a board.
    NTV2FrameRate family;
    // The picture rate of a level B format that runs at this rate.
    NTV2FrameRate doubled;
};

constexpr RateRow kRates[] = {
    {NTV2_FRAMERATE_1498, 15000, 1001, NTV2_FRAMERATE_2997, NTV2_FRAMERATE_1498},
    {NTV2_FRAMERATE_1500, 15, 1, NTV2_FRAMERATE_3000, NTV2_FRAMERATE_1500},
    {NTV2_FRAMERATE_2398, 24000, 1001, NTV2_FRAMERATE_2398, NTV2_FRAMERATE_4795},
    {NTV2_FRAMERATE_2400, 24, 1, NTV2_FRAMERATE_2400, NTV2_FRAMERATE_4800},
    {NTV2_FRAMERATE_2500, 25, 1, NTV2_FRAMERATE_2500, NTV2_FRAMERATE_5000},
    {NTV2_FRAMERATE_2997, 30000, 1001, NTV2_FRAMERATE_2997, NTV2_FRAMERATE_5994},
    {NTV2_FRAMERATE_3000, 30, 1, NTV2_FRAMERATE_3000, NTV2_FRAMERATE_6000},
    {NTV2_FRAMERATE_4795, 48000, 1001, NTV2_FRAMERATE_2398, NTV2_FRAMERATE_4795},
    {NTV2_FRAMERATE_4800, 48, 1, NTV2_FRAMERATE_2400, NTV2_FRAMERATE_4800},
    {NTV2_FRAMERATE_5000, 50, 1, NTV2_FRAMERATE_2500, NTV2_FRAMERATE_5000},
    {NTV2_FRAMERATE_5994, 60000, 1001, NTV2_FRAMERATE_2997, NTV2_FRAMERATE_5994},
    {NTV2_FRAMERATE_6000, 60, 1, NTV2_FRAMERATE_3000, NTV2_FRAMERATE_6000},
    {NTV2_FRAMERATE_11988, 120000, 1001, NTV2_FRAMERATE_2997, NTV2_FRAMERATE_11988},
    {NTV2_FRAMERATE_12000, 120, 1, NTV2_FRAMERATE_3000, NTV2_FRAMERATE_12000},
};

struct Cadence {
    NTV2FrameRate frameRate;
    NTV2AudioRate audioRate;
    std::array<ULWord, kCadenceLength> samples;
};

// The rates at which a frame does not hold a whole number of samples.
constexpr Cadence kCadences[] = {
    {NTV2_FRAMERATE_1498, NTV2_AUDIO_48K, {3204, 3203, 3203, 3203, 3203}},
    {NTV2_FRAMERATE_1498, NTV2_AUDIO_96K, {6408, 6406, 6406, 6406, 6406}},
    {NTV2_FRAMERATE_1498, NTV2_AUDIO_192K, {12813, 12813, 12813, 12813, 12812}},
    {NTV2_FRAMERATE_2997, NTV2_AUDIO_48K, {1602, 1601, 1602, 1601, 1602}},
    {NTV2_FRAMERATE_2997, NTV2_AUDIO_96K, {3204, 3203, 3203, 3203, 3203}},
    {NTV2_FRAMERATE_2997, NTV2_AUDIO_192K, {6407, 6407, 6406, 6406, 6406}},
    {NTV2_FRAMERATE_5994, NTV2_AUDIO_48K, {800, 801, 801, 801, 801}},
    {NTV2_FRAMERATE_5994, NTV2_AUDIO_96K, {1602, 1601, 1602, 1601, 1602}},
    {NTV2_FRAMERATE_5994, NTV2_AUDIO_192K, {3204, 3203, 3203, 3203, 3203}},
    {NTV2_FRAMERATE_11988, NTV2_AUDIO_48K, {400, 401, 400, 401, 400}},
    {NTV2_FRAMERATE_11988, NTV2_AUDIO_96K, {801, 801, 801, 801, 800}},
    {NTV2_FRAMERATE_11988, NTV2_AUDIO_192K, {1602, 1601, 1602, 1601, 1602}},
};

const RateRow* RowOf(NTV2FrameRate _rate) {
    const auto* row = std::ranges::find(kRates, _rate, &RateRow::rate);
    return row != std::end(kRates) ? row : nullptr;
}

ULWord SampleRate(NTV2AudioRate _rate) {
    return _rate < NTV2_AUDIO_RATE_INVALID ? kBaseSampleRate << _rate : 0;
}

}  // namespace

bool GetFramesPerSecond(NTV2FrameRate _rate, ULWord& _numerator, ULWord& _denominator) {
    const RateRow* row = RowOf(_rate);
    _numerator = row ? row->numerator : 0;
    _denominator = row ? row->denominator : 0;
    return row != nullptr;
}

double GetFramesPerSecond(NTV2FrameRate _rate) {
    const RateRow* row = RowOf(RowOf(_rate) ? _rate : NTV2_FRAMERATE_2997);
    return static_cast<double>(row->numerator) / row->denominator;
}

bool IsMultiFormatCompatible(NTV2FrameRate _first, NTV2FrameRate _second) {
    const RateRow* first = RowOf(_first);
    const RateRow* second = RowOf(_second);
    return _first == _second || (first && second && first->family == second->family);
}

bool IsMultiFormatCompatible(NTV2VideoFormat _first, NTV2VideoFormat _second) {
    return _first != NTV2_FORMAT_UNKNOWN && _second != NTV2_FORMAT_UNKNOWN &&
           IsMultiFormatCompatible(GetNTV2FrameRateFromVideoFormat(_first), GetNTV2FrameRateFromVideoFormat(_second));
}

double GetAudioSamplesPerSecond(NTV2AudioRate _rate) {
    return SampleRate(_rate);
}

ULWord GetAudioSamplesPerFrame(NTV2FrameRate _frameRate, NTV2AudioRate _audioRate, ULWord _cadenceFrame,
                               bool _smpte372) {
    const RateRow* row = RowOf(_frameRate);
    if (!row) return 0;
    if (_smpte372) row = RowOf(row->doubled);
    for (const Cadence& cadence : kCadences) {
        if (cadence.frameRate == row->rate && cadence.audioRate == _audioRate) {
            return cadence.samples[_cadenceFrame % kCadenceLength];
        }
    }
    return SampleRate(_audioRate) * row->denominator / row->numerator;
}
