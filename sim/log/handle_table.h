// The objects of one kind that callers hold by counted handles and find by a shared name. Any thread.
// A handle that was released, or never given out, finds nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace kx::qnlog {

template <class T>
class HandleTable {
public:
    // The handle comes with one reference.
    T* Add(std::shared_ptr<T> _object) {
        const std::scoped_lock lock(m_lock);
        T* handle = _object.get();
        m_entries[handle].object = std::move(_object);
        return handle;
    }

    std::shared_ptr<T> Find(T* _handle) {
        const std::scoped_lock lock(m_lock);
        const auto found = m_entries.find(_handle);
        return found != m_entries.end() ? found->second.object : nullptr;
    }

    // False when the name is taken.
    bool Share(T* _handle, std::wstring_view _name) {
        const std::scoped_lock lock(m_lock);
        const auto found = m_entries.find(_handle);
        if (found == m_entries.end() || _name.empty() || Named(_name) != nullptr) return false;
        found->second.sharedName = _name;
        return true;
    }

    // Adds a reference.
    T* GetShared(std::wstring_view _name) {
        const std::scoped_lock lock(m_lock);
        Entry* entry = _name.empty() ? nullptr : Named(_name);
        if (entry == nullptr) return nullptr;
        ++entry->references;
        return entry->object.get();
    }

    // The references that are left.
    int32_t Release(T* _handle) {
        const std::scoped_lock lock(m_lock);
        const auto found = m_entries.find(_handle);
        if (found == m_entries.end()) return 0;
        const int32_t left = --found->second.references;
        if (left == 0) m_entries.erase(found);
        return left;
    }

private:
    struct Entry {
        std::shared_ptr<T> object;
        int32_t references = 1;
        std::wstring sharedName;
    };

    Entry* Named(std::wstring_view _name) {
        const auto found =
            std::ranges::find_if(m_entries, [&](const auto& _entry) { return _entry.second.sharedName == _name; });
        return found != m_entries.end() ? &found->second : nullptr;
    }

    std::mutex m_lock;
    std::map<T*, Entry> m_entries;
};

}  // namespace kx::qnlog
