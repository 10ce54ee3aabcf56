/*
 * Lends byte buffers whose deleter hands them back as spares, to be lent again for the same size.
 * Take searches the spares before it allocates, and the lock guards both the spares and the count
 * of takes that dates them.
 */
#include "boards/buffer_pool.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ntv2sim {
namespace {

// A spare that so many takes have passed over is of a format that no longer plays.
constexpr uint64_t kPatience = 100;

}  // namespace

std::shared_ptr<uint8_t[]> BufferPool::Take(size_t _size) {
    std::unique_ptr<uint8_t[]> bytes = TakeSpare(_size);
    if (!bytes) bytes = std::make_unique_for_overwrite<uint8_t[]>(_size);
    return {bytes.release(), [pool = weak_from_this(), _size](uint8_t* _bytes) {
                Spare spare{_size, std::unique_ptr<uint8_t[]>(_bytes)};
                // With the pool gone, the spare ends here and frees the bytes.
                if (const auto alive = pool.lock()) alive->Keep(std::move(spare));
            }};
}

void BufferPool::Reserve(size_t _size, int _count) {
    // All are held until the end, or each Take could get the same buffer back.
    std::vector<std::shared_ptr<uint8_t[]>> buffers(_count);
    for (auto& buffer : buffers) {
        buffer = Take(_size);
        std::fill_n(buffer.get(), _size, uint8_t{0});
    }
}

std::unique_ptr<uint8_t[]> BufferPool::TakeSpare(size_t _size) {
    Spare stale;  // freed after the lock is left
    const std::lock_guard lock(m_mutex);
    ++m_takes;
    // A spare kept at take 5 goes at take 106, even if it would fit. One take drops one spare at
    // most.
    if (!m_spares.empty() && m_takes - m_spares.front().keptAt > kPatience) {
        stale = std::move(m_spares.front());
        m_spares.pop_front();
    }
    const auto fitting = std::ranges::find(m_spares, _size, &Spare::size);
    if (fitting == m_spares.end()) return nullptr;
    std::unique_ptr<uint8_t[]> bytes = std::move(fitting->bytes);
    m_spares.erase(fitting);
    return bytes;
}

void BufferPool::Keep(Spare _spare) {
    const std::lock_guard lock(m_mutex);
    _spare.keptAt = m_takes;
    m_spares.push_back(std::move(_spare));
}

}  // namespace ntv2sim
