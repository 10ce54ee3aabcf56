// A few keys with their values, in the order of their arrival and searched one by one. It has no lock.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "base/text.h"

namespace kx {

template <class Key, class Value>
class CSimpleMap2 {
public:
    struct Entry {
        Key key;
        Value value;
    };

    void Add(Key _key, Value _value) { m_entries.push_back({std::move(_key), std::move(_value)}); }
    void RemoveAll() noexcept { m_entries.clear(); }

    // The first position of the key, or -1. Texts are compared in the user's locale, and case matters.
    int FindKey(const Key& _key) const noexcept {
        for (int position = 0; position < GetSize(); ++position) {
            if (IsSameKey(GetKeyAt(position), _key)) return position;
        }
        return -1;
    }

    int GetSize() const noexcept { return static_cast<int>(m_entries.size()); }
    bool IsValidPosition(int _position) const noexcept { return _position >= 0 && _position < GetSize(); }
    const Key& GetKeyAt(int _position) const noexcept { return m_entries[_position].key; }
    const Value& GetValueAt(int _position) const noexcept { return m_entries[_position].value; }
    Value& GetValueAt(int _position) noexcept { return m_entries[_position].value; }

    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    static bool IsSameKey(const Key& _left, const Key& _right) noexcept {
        if constexpr (std::is_same_v<Key, std::wstring>) {
            return EqualsInUserLocale(_left, _right);
        } else {
            return _left == _right;
        }
    }

    std::vector<Entry> m_entries;
};

}  // namespace kx
