/*
 * Collects the figures and runs those asked for. Constructors of `Figure` objects fill one list
 * before `main`, which measures the entries whose names start with its first argument.
 */
#include "support/figure.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

namespace kx::bench {
namespace {

struct Entry {
    const char* name;
    const char* unit;
    double (*measure)();
};

// A local static exists from its first use, so a `Figure` in another source file can register
// whatever the order of initialisation.
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

// The pointer itself is volatile, so the store in `Keep` cannot be dropped.
const void* volatile g_kept;

}  // namespace

Figure::Figure(const char* _name, const char* _unit, double (*_measure)()) {
    Entries().push_back({_name, _unit, _measure});
}

double ProcessorSeconds() {
    FILETIME unused;
    FILETIME kernel;
    FILETIME user;
    GetProcessTimes(GetCurrentProcess(), &unused, &unused, &kernel, &user);
    const auto seconds = [](FILETIME _time) { return (_time.dwHighDateTime * 0x1p32 + _time.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

// Takes a copy because `nth_element` reorders it. There must be at least one value; of four, the
// third smallest is returned.
double Median(std::vector<double> _values) {
    const auto middle = _values.begin() + std::ssize(_values) / 2;
    std::nth_element(_values.begin(), middle, _values.end());
    return *middle;
}

void Keep(const void* _result) {
    g_kept = _result;
}

}  // namespace kx::bench

int main(int _argc, char** _argv) {
    // Without an argument the prefix is empty and every figure runs.
    const std::string_view prefix = _argc > 1 ? _argv[1] : "";
    for (const auto& [name, unit, measure] : kx::bench::Entries()) {
        if (!std::string_view(name).starts_with(prefix)) continue;
        try {
            std::printf("%s %.1f %s\n", name, measure(), unit);
            std::fflush(stdout);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", name, error.what());
            return 1;
        }
    }
    return 0;
}
