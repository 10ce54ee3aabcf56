// Mean, deviation and extremes of a measurement's latest values. One thread may add while others read.
#pragma once

#include "base/lock.h"
#include "stats/sliding_window.h"

#include <span>
#include <string>

namespace kx {

struct MAverageStat {
    double mean = 0;
    double deviation = 0;  // of a sample: the divisor is count - 1
    double min = 0;
    double max = 0;
    int count = -1;  // -1 without values
};

MAverageStat Summarize(std::span<const double> _values);

class MAverageCalc {
public:
    // Answers the number of values in the window.
    int AddTime(double _value);
    MAverageStat GetStat() const;
    std::wstring GetDebugStr() const;

private:
    // The newest value and the 64 before it.
    static constexpr size_t kWindow = 65;

    mutable CSRWLock m_lock;
    SlidingWindow<double, kWindow> m_window;
};

}  // namespace kx
