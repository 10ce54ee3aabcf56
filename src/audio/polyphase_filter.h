// The low-pass filter that resamples from one rate to another: a Kaiser-windowed sinc, tabulated for the places
// between two input samples at which an output sample can fall. It never changes once made.
#pragma once

#include "audio/convolve.h"

#include <cstdint>
#include <vector>

namespace kx {

class PolyphaseFilter {
public:
    // The tap that meets the last input sample at or before the output sample.
    static constexpr int kCentreTap = 31;

    PolyphaseFilter(int _inputRate, int _outputRate);

    // Time is counted in whole phases, so it cannot drift: an input sample lasts Phases(), an output sample Step().
    int64_t Phases() const { return m_phases; }
    int64_t Step() const { return m_step; }

    // The taps for an output sample that lies _phase / Phases() behind an input sample. They may be built in _scratch.
    const FilterTaps& Taps(int64_t _phase, FilterTaps& _scratch) const;

private:
    int64_t m_phases;
    int64_t m_step;
    int64_t m_intervals;
    std::vector<FilterTaps> m_table;  // both ends of every interval
};

}  // namespace kx
