// The latest values of a series, oldest first and in one piece of memory. It has no lock.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

namespace kx {

template <class T, size_t Size>
class SlidingWindow {
public:
    void Add(const T& _value) {
        // With twice the room, the values move only once in every Size additions.
        if (m_end == m_values.size()) {
            std::copy_n(m_values.begin() + Size, Size, m_values.begin());
            m_end = Size;
        }
        m_values[m_end++] = _value;
    }

    std::span<const T> Values() const { return std::span(m_values).first(m_end).last(std::min(m_end, Size)); }
    void Clear() { m_end = 0; }

private:
    std::array<T, 2 * Size> m_values{};
    size_t m_end = 0;
};

}  // namespace kx
