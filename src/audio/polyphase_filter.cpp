#include "audio/polyphase_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace kx {
namespace {

constexpr int kLength = 62;
constexpr double kRollOff = 0.95;
constexpr double kKaiserAlpha = 9.0;
constexpr double kNormalisation = 0.98;

// The usual rates need fewer phases. An odd pair such as 48001 and 48000 would need megabytes, so its taps are
// interpolated; the error is below -110 dB.
constexpr int64_t kMaxIntervals = 1024;

// The modified Bessel function of order 0, by its power series.
double BesselI0(double _x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= _x * _x / (4.0 * k * k);
        sum += term;
    }
    return sum;
}

// The unscaled response at a distance in input samples. A cutoff of 1 is half the input rate.
double Response(double _distance, double _cutoff) {
    const double place = _distance / (kLength / 2.0);
    if (std::abs(place) >= 1) return 0;
    const double angle = std::numbers::pi * _cutoff * _distance;
    const double sinc = angle == 0 ? 1 : std::sin(angle) / angle;
    return sinc * BesselI0(kKaiserAlpha * std::sqrt(1 - place * place));
}

// Each phase is scaled on its own, so a constant level comes out without ripple.
FilterTaps MakePhase(double _fraction, double _cutoff) {
    std::array<double, FilterTaps::kCount> response{};
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = Response(static_cast<double>(i) - PolyphaseFilter::kCentreTap - _fraction, _cutoff);
    const double scale = kNormalisation / std::accumulate(response.begin(), response.end(), 0.0);

    FilterTaps taps{};
    std::ranges::transform(response, taps.values.begin(),
                           [scale](double _value) { return static_cast<float>(_value * scale); });
    return taps;
}

}  // namespace

PolyphaseFilter::PolyphaseFilter(int _inputRate, int _outputRate)
    : m_phases(_outputRate / std::gcd(_inputRate, _outputRate)),
      m_step(_inputRate / std::gcd(_inputRate, _outputRate)),
      m_intervals(std::min(m_phases, kMaxIntervals)) {
    const double cutoff = kRollOff * std::min(1.0, static_cast<double>(_outputRate) / _inputRate);
    m_table.reserve(static_cast<size_t>(m_intervals) + 1);
    for (int64_t row = 0; row <= m_intervals; ++row)
        m_table.push_back(MakePhase(static_cast<double>(row) / static_cast<double>(m_intervals), cutoff));
}

const FilterTaps& PolyphaseFilter::Taps(int64_t _phase, FilterTaps& _scratch) const {
    if (m_intervals == m_phases) return m_table[static_cast<size_t>(_phase)];

    const auto row = static_cast<size_t>(_phase * m_intervals / m_phases);
    const float weight = static_cast<float>(_phase * m_intervals % m_phases) / static_cast<float>(m_phases);
    std::ranges::transform(m_table[row].values, m_table[row + 1].values, _scratch.values.begin(),
                           [weight](float _before, float _after) { return _before + weight * (_after - _before); });
    return _scratch;
}

}  // namespace kx
