// Test signals, and a measurement of a tone that shares nothing with the code under test.
#pragma once

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace kx::test {

inline double Angle(double _hertz, int _rate, size_t _sample) {
    return 2 * std::numbers::pi * _hertz * static_cast<double>(_sample) / _rate;
}

inline std::vector<float> Sine(double _hertz, int _rate, size_t _samples, double _amplitude = 0.5) {
    std::vector<float> samples(_samples);
    for (size_t i = 0; i < _samples; ++i)
        samples[i] = static_cast<float>(_amplitude * std::sin(Angle(_hertz, _rate, i)));
    return samples;
}

struct ToneFit {
    double sine;        // the amplitude in phase with Sine()
    double cosine;      // and a quarter period off
    double residualDb;  // all else, against the tone: THD+N
};

// The span must start at, and last, a whole number of periods.
inline ToneFit FitTone(std::span<const float> _samples, double _hertz, int _rate) {
    const auto count = static_cast<double>(_samples.size());
    ToneFit fit{};
    for (size_t i = 0; i < _samples.size(); ++i) {
        fit.sine += 2 * _samples[i] * std::sin(Angle(_hertz, _rate, i)) / count;
        fit.cosine += 2 * _samples[i] * std::cos(Angle(_hertz, _rate, i)) / count;
    }
    double residual = 0;
    for (size_t i = 0; i < _samples.size(); ++i) {
        const double angle = Angle(_hertz, _rate, i);
        residual += std::pow(_samples[i] - fit.sine * std::sin(angle) - fit.cosine * std::cos(angle), 2) / count;
    }
    fit.residualDb = 10 * std::log10(2 * residual / (fit.sine * fit.sine + fit.cosine * fit.cosine));
    return fit;
}

}  // namespace kx::test
