// Named values in the order of their arrival, found by the hash of the name whatever its case. The hash folds more
// than case ("[" and "{", "k" and U+044B hash alike), so a hit is confirmed by comparing the names without regard to
// case. The maps have no lock, and a change that throws leaves them as they were.
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/str_hash.h"
#include "base/text.h"

namespace kx {

template <class Value, bool kUniqueKeys>
class CStrIndexMapBase {
public:
    struct Entry {
        std::wstring key;
        Value value;
        uint64_t hash;
    };

    // The positions of a key, ascending. Valid until the map is changed.
    std::span<const int> FindAll(std::wstring_view _key) const noexcept {
        if (m_isLone) return std::span<const int>(&kFirst, GetSize() == 1 && IsKeyAt(0, Hash(_key), _key) ? 1 : 0);
        const auto found = FindGroup(*this, Hash(_key), _key);
        return found == m_index.end() ? std::span<const int>() : found->second;
    }

    // The first position of a key, or -1.
    int FindKey(std::wstring_view _key) const noexcept {
        const std::span<const int> positions = FindAll(_key);
        return positions.empty() ? -1 : positions.front();
    }

    // The first value of a key, or null. Valid until the map is changed.
    const Value* Find(std::wstring_view _key) const noexcept {
        const int position = FindKey(_key);
        return position < 0 ? nullptr : &GetValueAt(position);
    }
    Value* Find(std::wstring_view _key) noexcept {
        const int position = FindKey(_key);
        return position < 0 ? nullptr : &GetValueAt(position);
    }

    // These are false for a position out of range and, where keys are unique, for a key that is present.
    bool Add(std::wstring_view _key, Value _value) { return InsertAt(GetSize(), _key, std::move(_value)); }

    bool InsertAt(int _position, std::wstring_view _key, Value _value) {
        if (_position < 0 || _position > GetSize() || (kUniqueKeys && FindKey(_key) >= 0)) return false;
        const uint64_t hash = Hash(_key);
        if (m_entries.empty() && m_isLone) {
            m_entries.push_back({std::wstring(_key), std::move(_value), hash});
            return true;
        }
        StartIndex();
        std::vector<int>& positions = MakeRoomInIndex(hash, _key);
        m_entries.insert(m_entries.begin() + _position, {std::wstring(_key), std::move(_value), hash});
        if (_position != GetSize() - 1) ShiftPositions(_position, +1);
        Enter(positions, _position);
        return true;
    }

    bool ReplaceAt(int _position, std::wstring_view _key, Value _value) {
        if (!IsValidPosition(_position)) return false;
        Entry entry{std::wstring(_key), std::move(_value), Hash(_key)};
        if (!m_isLone && !IsKeyAt(_position, entry.hash, _key)) {
            if (kUniqueKeys && FindKey(_key) >= 0) return false;
            // Left first: until the entry is swapped, its new group would pass for the old one.
            std::vector<int>& positions = MakeRoomInIndex(entry.hash, _key);
            RemoveFromIndex(_position);
            Enter(positions, _position);
        }
        std::swap(m_entries[_position], entry);
        return true;
    }

    bool RemoveAt(int _position) noexcept {
        if (!IsValidPosition(_position)) return false;
        if (!m_isLone) RemoveFromIndex(_position);
        if (_position != GetSize() - 1) ShiftPositions(_position, -1);
        m_entries.erase(m_entries.begin() + _position);
        return true;
    }

    void RemoveAll() noexcept {
        m_index.clear();
        m_entries.clear();
    }

    int GetSize() const noexcept { return static_cast<int>(m_entries.size()); }
    bool IsValidPosition(int _position) const noexcept { return _position >= 0 && _position < GetSize(); }
    const std::wstring& GetKeyAt(int _position) const noexcept { return m_entries[_position].key; }
    const Value& GetValueAt(int _position) const noexcept { return m_entries[_position].value; }
    Value& GetValueAt(int _position) noexcept { return m_entries[_position].value; }

    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    static constexpr int kFirst = 0;

    // Each key has a group of positions in the index; keys that hash alike have a group each.
    using Index = std::unordered_multimap<uint64_t, std::vector<int>>;

    static uint64_t Hash(std::wstring_view _key) noexcept { return StrHash64(_key, true); }

    // The names are compared only once the hashes agree.
    bool IsKeyAt(int _position, uint64_t _hash, std::wstring_view _key) const noexcept {
        return m_entries[_position].hash == _hash && EqualsInAnyCase(m_entries[_position].key, _key);
    }

    // A group that a failed insertion left empty belongs to no key.
    template <class Self>
    static auto FindGroup(Self& _self, uint64_t _hash, std::wstring_view _key) noexcept {
        const auto [first, last] = _self.m_index.equal_range(_hash);
        const auto found = std::find_if(first, last, [&](const auto& _group) {
            return !_group.second.empty() && EqualsInAnyCase(_self.m_entries[_group.second.front()].key, _key);
        });
        return found == last ? _self.m_index.end() : found;
    }

    void StartIndex() {
        if (!m_isLone) return;
        Enter(MakeRoomInIndex(m_entries[0].hash, m_entries[0].key), kFirst);
        m_isLone = false;
    }

    // After this, entering one position cannot fail.
    std::vector<int>& MakeRoomInIndex(uint64_t _hash, std::wstring_view _key) {
        auto group = FindGroup(*this, _hash, _key);
        if (group == m_index.end()) {
            const auto [first, last] = m_index.equal_range(_hash);
            const auto empty = std::find_if(first, last, [](const auto& _group) { return _group.second.empty(); });
            group = empty != last ? empty : m_index.emplace(_hash, std::vector<int>());
        }
        std::vector<int>& positions = group->second;
        if (positions.size() == positions.capacity()) positions.reserve(2 * positions.size() + 1);
        return positions;
    }

    static void Enter(std::vector<int>& _positions, int _position) {
        _positions.insert(std::lower_bound(_positions.begin(), _positions.end(), _position), _position);
    }

    void RemoveFromIndex(int _position) noexcept {
        const auto found = FindGroup(*this, m_entries[_position].hash, m_entries[_position].key);
        std::vector<int>& positions = found->second;
        positions.erase(std::lower_bound(positions.begin(), positions.end(), _position));
        if (positions.empty()) m_index.erase(found);
    }

    void ShiftPositions(int _from, int _step) noexcept {
        for (auto& indexed : m_index) {
            for (int& position : indexed.second) position += position >= _from ? _step : 0;
        }
    }

    std::vector<Entry> m_entries;
    Index m_index;
    // The index is not used until a second entry comes. Most maps of a tree only ever hold their element's text.
    bool m_isLone = true;
};

template <class Value>
using CStrHashMap = CStrIndexMapBase<Value, true>;

template <class Value>
using CStrHashMultiMap = CStrIndexMapBase<Value, false>;

}  // namespace kx
