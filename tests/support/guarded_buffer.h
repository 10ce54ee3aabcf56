// A copy of some data that ends at a no-access page, so that reading or writing past its end crashes the test.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <span>

namespace kx::test {

template <class T>
class GuardedBuffer {
public:
    explicit GuardedBuffer(std::span<const T> _data) {
        constexpr size_t kPage = 4096;
        const size_t usable = (_data.size_bytes() / kPage + 1) * kPage;
        m_pages.reset(static_cast<char*>(VirtualAlloc(nullptr, usable + kPage, MEM_RESERVE, PAGE_NOACCESS)));
        if (!m_pages || !VirtualAlloc(m_pages.get(), usable, MEM_COMMIT, PAGE_READWRITE)) throw std::bad_alloc();
        m_data = {reinterpret_cast<T*>(m_pages.get() + usable - _data.size_bytes()), _data.size()};
        std::copy(_data.begin(), _data.end(), m_data.begin());
    }

    std::span<T> Span() const { return m_data; }

private:
    struct Free {
        void operator()(char* _pages) const { VirtualFree(_pages, 0, MEM_RELEASE); }
    };

    std::unique_ptr<char, Free> m_pages;
    std::span<T> m_data;
};

}  // namespace kx::test
