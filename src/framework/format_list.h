// The formats that a host can choose from for one format type. Any thread may call it; its lock is never held while
// anything else is called.
#pragma once

#include <algorithm>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/lock.h"
#include "framework/format_rules.h"

namespace kx {

template <class Props>
class FormatList {
public:
    int Count() const {
        const std::lock_guard lock(m_lock);
        return static_cast<int>(m_formats.size());
    }

    std::optional<Props> At(int _index) const {
        const std::lock_guard lock(m_lock);
        if (_index < 0 || _index >= std::ssize(m_formats)) return std::nullopt;
        return m_formats[_index];
    }

    void Replace(std::vector<Props> _formats) {
        const std::lock_guard lock(m_lock);
        m_formats = std::move(_formats);
    }

    // Of two threads that build the list at once the first wins, since it may have added to the list already.
    void FillIfEmpty(std::vector<Props> _formats) {
        const std::lock_guard lock(m_lock);
        if (m_formats.empty()) m_formats = std::move(_formats);
    }

    // The first position of the format, or -1.
    int Find(const Props& _format) const {
        const std::lock_guard lock(m_lock);
        const auto found =
            std::ranges::find_if(m_formats, [&](const Props& _entry) { return IsSameFormat(_entry, _format); });
        return found == m_formats.end() ? -1 : static_cast<int>(found - m_formats.begin());
    }

    void AddIfAbsent(const Props& _format) {
        const std::lock_guard lock(m_lock);
        if (Find(_format) < 0) m_formats.push_back(_format);
    }

private:
    mutable CriticalSection m_lock;
    std::vector<Props> m_formats;
};

}  // namespace kx
