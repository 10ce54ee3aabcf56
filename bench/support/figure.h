// Figures for scripts/bench. A `Figure` at namespace scope is measured and printed when its name is asked for.
#pragma once

#include <chrono>
#include <vector>

namespace kx::bench {

struct Figure {
    Figure(const char* _name, const char* _unit, double (*_measure)());
};

double Median(std::vector<double> _values);

// The processor time of all threads of this process so far.
double ProcessorSeconds();

// Keeps the optimiser from dropping the work that filled `_result`.
void Keep(const void* _result);

// The median time of one call of `_work`, in microseconds, over `_samples` runs of `_calls` calls each.
template <class Work>
double MedianMicroseconds(Work _work, int _calls = 1, int _samples = 301) {
    std::vector<double> times(_samples);
    for (double& time : times) {
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < _calls; ++call) _work();
        time = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / _calls;
    }
    return Median(std::move(times));
}

// The same in nanoseconds, for work that is far shorter than the clock's tick.
template <class Work>
double MedianNanoseconds(Work _work) {
    return 1000 * MedianMicroseconds(_work, 10'000);
}

}  // namespace kx::bench
