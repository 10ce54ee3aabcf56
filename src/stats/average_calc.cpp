#include "stats/average_calc.h"

#include "base/format.h"

#include <cmath>
#include <numeric>

namespace kx {

MAverageStat Summarize(std::span<const double> _values) {
    if (_values.empty()) return {};
    const auto count = static_cast<double>(_values.size());
    const double mean = std::reduce(_values.begin(), _values.end()) / count;

    MAverageStat stat{.mean = mean, .min = _values[0], .max = _values[0], .count = static_cast<int>(_values.size())};
    double squares = 0;
    for (const double value : _values) {
        squares += (value - mean) * (value - mean);
        stat.min = std::min(stat.min, value);
        stat.max = std::max(stat.max, value);
    }
    if (_values.size() > 1) stat.deviation = std::sqrt(squares / (count - 1));
    return stat;
}

int MAverageCalc::AddTime(double _value) {
    const CSRWLockGuard guard(m_lock, LockMode::Exclusive);
    m_window.Add(_value);
    return static_cast<int>(m_window.Values().size());
}

MAverageStat MAverageCalc::GetStat() const {
    const CSRWLockGuard guard(m_lock, LockMode::Shared);
    return Summarize(m_window.Values());
}

std::wstring MAverageCalc::GetDebugStr() const {
    const MAverageStat stat = GetStat();
    return Format(L"Avg:%.03f Min:%.03f Max:%.03f Jitter:%.03f", stat.mean, stat.min, stat.max, stat.deviation);
}

}  // namespace kx
