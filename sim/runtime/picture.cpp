#include "sim/runtime/picture.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/lock.h"

namespace kx::sim {

class PictureMemory {
public:
    explicit PictureMemory(size_t _bytes) {
        const size_t usable = RoundUp(_bytes, kPageBytes);
        m_pages.reset(static_cast<uint8_t*>(VirtualAlloc(nullptr, usable + kPageBytes, MEM_RESERVE, PAGE_NOACCESS)));
        if (!m_pages || !VirtualAlloc(m_pages.get(), usable, MEM_COMMIT, PAGE_READWRITE)) {
            throw std::bad_alloc();
        }
        m_bytes = {m_pages.get() + usable - RoundUp(_bytes, kAlignment), _bytes};
    }

    std::span<uint8_t> Bytes() const { return m_bytes; }

private:
    static constexpr size_t kPageBytes = 4096;
    static constexpr size_t kAlignment = 16;

    static size_t RoundUp(size_t _value, size_t _step) { return (_value + _step - 1) / _step * _step; }

    struct FreePages {
        void operator()(uint8_t* _pages) const noexcept { VirtualFree(_pages, 0, MEM_RELEASE); }
    };

    std::unique_ptr<uint8_t, FreePages> m_pages;
    std::span<uint8_t> m_bytes;
};

namespace {

class Pool {
public:
    Pool() { m_idle.reserve(kMaxIdlePictures + 1); }

    // The memory that came back last goes out first, while it is still in the cache.
    std::unique_ptr<PictureMemory> Take(size_t _bytes) {
        std::unique_lock lock(m_lock);
        const auto found = std::find_if(m_idle.rbegin(), m_idle.rend(),
                                        [&](const auto& _memory) { return _memory->Bytes().size() == _bytes; });
        if (found == m_idle.rend()) {
            lock.unlock();
            return std::make_unique<PictureMemory>(_bytes);
        }
        auto memory = std::move(*found);
        m_idle.erase(std::next(found).base());
        m_idleBytes -= _bytes;
        return memory;
    }

    void Put(std::unique_ptr<PictureMemory> _memory) noexcept {
        const std::lock_guard lock(m_lock);
        m_idleBytes += _memory->Bytes().size();
        m_idle.push_back(std::move(_memory));
        while (m_idle.size() > kMaxIdlePictures || m_idleBytes > kMaxIdleBytes) {
            m_idleBytes -= m_idle.front()->Bytes().size();
            m_idle.erase(m_idle.begin());
        }
    }

private:
    static constexpr size_t kMaxIdlePictures = 64;
    static constexpr size_t kMaxIdleBytes = size_t{1} << 30;

    CSRWLock m_lock;
    std::vector<std::unique_ptr<PictureMemory>> m_idle;
    size_t m_idleBytes = 0;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

Picture::Picture(uint32_t _bytes) : m_memory(_bytes > 0 ? ThePool().Take(_bytes).release() : nullptr) {}

Picture::Picture(const Picture& _other) : Picture(static_cast<uint32_t>(_other.Bytes().size())) {
    std::ranges::copy(_other.Bytes(), Bytes().begin());
}

std::span<uint8_t> Picture::Bytes() const {
    return m_memory ? m_memory->Bytes() : std::span<uint8_t>();
}

void Picture::ReturnToPool::operator()(PictureMemory* _memory) const noexcept {
    ThePool().Put(std::unique_ptr<PictureMemory>(_memory));
}

}  // namespace kx::sim
