// The kinds of value an attribute can hold. Plain data.
#pragma once

#include <cstdint>
#include <variant>

#include "com/windows.h"

namespace kx::XMLParse {

enum class Unit { None, Percent, Pixels, Points };

struct NumberWithUnit {
    double number = 0.0;
    Unit unit = Unit::None;
};

struct FourCCValue {
    DWORD code = 0;
};

// Red in the low byte, alpha in the top one.
struct Color {
    DWORD abgr = 0;
};

// Reads as the seconds that have passed since a time of the process-wide clock.
struct Elapsed {
    int64_t since = 0;

    // The offset is in 100-ns units.
    [[nodiscard]] static Elapsed FromNow(int64_t _offset = 0);
};

// The attribute's text is its value.
struct PlainText {};

// The index of an alternative is its type code. The two unsigned types are shown in hexadecimal.
using Value = std::variant<PlainText, bool, int, DWORD, int64_t, uint64_t, NumberWithUnit, double, GUID, FourCCValue,
                           Color, SYSTEMTIME, Elapsed>;

// The alternative that keeps a T.
template <class T>
struct StoredType {
    using Type = T;
};
template <>
struct StoredType<long> {
    using Type = int;
};
template <>
struct StoredType<unsigned int> {
    using Type = DWORD;
};
template <>
struct StoredType<float> {
    using Type = double;
};
template <class T>
using Stored = typename StoredType<T>::Type;

}  // namespace kx::XMLParse
