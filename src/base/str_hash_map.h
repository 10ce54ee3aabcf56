// Named values in the order of their arrival, found by the hash of the name whatever its case. The hash folds more
// than case ("[" and "{", "k" and U+044B hash alike), so a hit is confirmed by comparing the names without regard to
// case. The maps have no lock, and a change that throws leaves them as they were.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/str_hash.h"
#include "base/text.h"

namespace kx {

template <class Value, bool kUniqueKeys>
class CStrIndexMapBase {
    // Most maps of a tree hold a few entries, which are searched through. The index comes with the entry after these.
    static constexpr int kSearched = 8;

public:
    struct Entry {
        std::wstring key;
        Value value;
        uint64_t hash;
    };

    // The positions of a key, ascending: the index's group, or those that a search found. Valid until the map is
    // changed; a copy is as good. Keep it whole: a span of a temporary one would point into what is gone.
    class Positions {
    public:
        const int* begin() const noexcept { return m_group ? m_group->data() : m_found.data(); }
        const int* end() const noexcept { return begin() + size(); }
        size_t size() const noexcept { return m_group ? m_group->size() : m_count; }
        bool empty() const noexcept { return size() == 0; }
        int front() const noexcept { return *begin(); }
        int operator[](size_t _index) const noexcept { return begin()[_index]; }

    private:
        friend class CStrIndexMapBase;
        const std::vector<int>* m_group = nullptr;
        std::array<int, kSearched> m_found{};
        size_t m_count = 0;
    };

    Positions FindAll(std::wstring_view _key) const noexcept {
        Positions positions;
        const uint64_t hash = Hash(_key);
        if (m_indexed) {
            positions.m_group = FindGroup(*this, hash, _key);
            return positions;
        }
        for (int position = 0; position < GetSize(); ++position) {
            if (IsKeyAt(position, hash, _key)) positions.m_found[positions.m_count++] = position;
        }
        return positions;
    }

    // The first position of a key, or -1.
    int FindKey(std::wstring_view _key) const noexcept {
        const Positions positions = FindAll(_key);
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
        if (!m_indexed && GetSize() < kSearched) {
            m_entries.insert(m_entries.begin() + _position, {std::wstring(_key), std::move(_value), hash});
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
        const bool renames = !IsKeyAt(_position, entry.hash, _key);
        if (renames && kUniqueKeys && FindKey(_key) >= 0) return false;
        if (renames && m_indexed) {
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
        if (m_indexed) RemoveFromIndex(_position);
        if (m_indexed && _position != GetSize() - 1) ShiftPositions(_position, -1);
        m_entries.erase(m_entries.begin() + _position);
        return true;
    }

    void RemoveAll() noexcept {
        m_index.clear();
        m_aliases.clear();
        m_entries.clear();
        m_indexed = false;
    }

    int GetSize() const noexcept { return static_cast<int>(m_entries.size()); }
    bool IsValidPosition(int _position) const noexcept { return _position >= 0 && _position < GetSize(); }
    const std::wstring& GetKeyAt(int _position) const noexcept { return m_entries[_position].key; }
    const Value& GetValueAt(int _position) const noexcept { return m_entries[_position].value; }
    Value& GetValueAt(int _position) noexcept { return m_entries[_position].value; }

    auto begin() const noexcept { return m_entries.begin(); }
    auto end() const noexcept { return m_entries.end(); }

private:
    // Each key has a group of positions. The index holds one group for each hash; a key that only hashes like another
    // one has its group among the aliases, which are rare, so that a lookup costs one search and one comparison.
    using Index = std::unordered_map<uint64_t, std::vector<int>>;
    using Aliases = std::unordered_multimap<uint64_t, std::vector<int>>;

    static uint64_t Hash(std::wstring_view _key) noexcept { return StrHash64(_key, true); }

    // A key is nearly always asked for as it was entered, so the comparison without regard to case is left for the
    // first character that differs. Four characters are compared at a time.
    static bool IsSameKey(std::wstring_view _stored, std::wstring_view _key) noexcept {
        constexpr size_t kStep = sizeof(uint64_t) / sizeof(wchar_t);
        if (_stored.size() != _key.size()) return false;
        size_t at = 0;
        for (uint64_t left = 0, right = 0; at + kStep <= _key.size(); at += kStep) {
            std::memcpy(&left, _stored.data() + at, sizeof(left));
            std::memcpy(&right, _key.data() + at, sizeof(right));
            if (left != right) break;
        }
        for (; at < _key.size(); ++at) {
            if (_stored[at] != _key[at]) return EqualsInAnyCase(_stored.substr(at), _key.substr(at));
        }
        return true;
    }

    // The names are compared only once the hashes agree.
    bool IsKeyAt(int _position, uint64_t _hash, std::wstring_view _key) const noexcept {
        return m_entries[_position].hash == _hash && IsSameKey(m_entries[_position].key, _key);
    }

    // A group that a failed insertion left empty belongs to no key.
    bool IsGroupOf(const std::vector<int>& _group, std::wstring_view _key) const noexcept {
        return !_group.empty() && IsSameKey(m_entries[_group.front()].key, _key);
    }

    // The index's group first; the aliases only when there are any.
    template <class Self>
    static auto FindGroup(Self& _self, uint64_t _hash, std::wstring_view _key) noexcept
        -> decltype(&_self.m_index.begin()->second) {
        const auto found = _self.m_index.find(_hash);
        if (found != _self.m_index.end() && _self.IsGroupOf(found->second, _key)) return &found->second;
        if (_self.m_aliases.empty()) return nullptr;
        const auto [first, last] = _self.m_aliases.equal_range(_hash);
        const auto alias =
            std::find_if(first, last, [&](const auto& _alias) { return _self.IsGroupOf(_alias.second, _key); });
        return alias == last ? nullptr : &alias->second;
    }

    // Should it fail half-way, the map goes on without an index.
    void StartIndex() {
        if (m_indexed) return;
        try {
            for (int position = 0; position < GetSize(); ++position) {
                Enter(MakeRoomInIndex(m_entries[position].hash, m_entries[position].key), position);
            }
        } catch (...) {
            m_index.clear();
            m_aliases.clear();
            throw;
        }
        m_indexed = true;
    }

    // After this, entering one position cannot fail.
    std::vector<int>& MakeRoomInIndex(uint64_t _hash, std::wstring_view _key) {
        std::vector<int>* group = FindGroup(*this, _hash, _key);
        if (!group) {
            std::vector<int>& first = m_index[_hash];
            if (first.empty()) {
                group = &first;
            } else {
                const auto [from, to] = m_aliases.equal_range(_hash);
                const auto empty = std::find_if(from, to, [](const auto& _alias) { return _alias.second.empty(); });
                group = &(empty != to ? empty : m_aliases.emplace(_hash, std::vector<int>()))->second;
            }
        }
        if (group->size() == group->capacity()) group->reserve(2 * group->size() + 1);
        return *group;
    }

    static void Enter(std::vector<int>& _positions, int _position) {
        _positions.insert(std::lower_bound(_positions.begin(), _positions.end(), _position), _position);
    }

    void RemoveFromIndex(int _position) noexcept {
        const uint64_t hash = m_entries[_position].hash;
        std::vector<int>& positions = *FindGroup(*this, hash, m_entries[_position].key);
        positions.erase(std::lower_bound(positions.begin(), positions.end(), _position));
        if (!positions.empty()) return;
        if (const auto found = m_index.find(hash); found != m_index.end() && &found->second == &positions) {
            m_index.erase(found);
            return;
        }
        const auto [first, last] = m_aliases.equal_range(hash);
        m_aliases.erase(std::find_if(first, last, [&](const auto& _alias) { return &_alias.second == &positions; }));
    }

    void ShiftPositions(int _from, int _step) noexcept {
        const auto shift = [&](auto& _groups) {
            for (auto& group : _groups) {
                for (int& position : group.second) position += position >= _from ? _step : 0;
            }
        };
        shift(m_index);
        shift(m_aliases);
    }

    std::vector<Entry> m_entries;
    Index m_index;
    Aliases m_aliases;
    bool m_indexed = false;
};

template <class Value>
using CStrHashMap = CStrIndexMapBase<Value, true>;

template <class Value>
using CStrHashMultiMap = CStrIndexMapBase<Value, false>;

}  // namespace kx
