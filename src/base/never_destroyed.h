// Holds a process-wide object whose destructor must not run. Static destructors run under the loader lock, where
// waiting for a thread or calling another library can hang the host. The object is wound down by other means.
#pragma once

#include <array>
#include <cstddef>
#include <new>

namespace kx {

template <class T>
class NeverDestroyed {
public:
    NeverDestroyed() : m_object(::new (static_cast<void*>(m_storage.data())) T) {}
    NeverDestroyed(const NeverDestroyed&) = delete;
    NeverDestroyed& operator=(const NeverDestroyed&) = delete;
    ~NeverDestroyed() = default;

    T& operator*() const noexcept { return *m_object; }

private:
    alignas(T) std::array<std::byte, sizeof(T)> m_storage{};
    T* m_object;
};

}  // namespace kx
