// Named objects that other parts of the module hang on a node, and that go when the node is cleared. Any thread.
#pragma once

#include <any>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/lock.h"
#include "base/str_hash_map.h"

namespace kx::XMLParse {

// T is a holder, such as a CAutoObj: what is handed out is a copy of it.
class ObjectsMap {
public:
    // Empty when the name is missing or holds another type.
    template <class T>
    [[nodiscard]] T Find(std::wstring_view _name) const {
        const std::lock_guard lock(m_lock);
        const T* object = std::any_cast<T>(m_objects.Find(_name));
        return object ? *object : T();
    }

    // False when the name is taken; the object that has it stays.
    template <class T>
    bool Add(std::wstring_view _name, const T& _object) {
        const std::lock_guard lock(m_lock);
        return m_objects.Add(_name, std::any(_object));
    }

    void Clear() {
        // Declared first, so that the objects' destructors run outside the lock.
        CStrHashMap<std::any> removed;
        const std::lock_guard lock(m_lock);
        std::swap(removed, m_objects);
    }

private:
    mutable CSRWLock m_lock;
    CStrHashMap<std::any> m_objects;
};

}  // namespace kx::XMLParse
