// The boards' frame memory. Fresh memory takes longer to touch than a picture takes to copy, so buffers are used
// again. Any thread may call it, and a buffer may outlive it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "boards/sync.h"

namespace ntv2sim {

class BufferPool : public std::enable_shared_from_this<BufferPool> {
public:
    // The bytes are whatever the last user left.
    std::shared_ptr<uint8_t[]> Take(size_t _size);
    // Makes sure that so many buffers are ready to be taken without delay.
    void Reserve(size_t _size, int _count);

private:
    struct Spare {
        size_t size = 0;
        std::unique_ptr<uint8_t[]> bytes;
        uint64_t keptAt = 0;
    };

    std::unique_ptr<uint8_t[]> TakeSpare(size_t _size);
    void Keep(Spare _spare);

    Mutex m_mutex;
    std::deque<Spare> m_spares;  // oldest first
    uint64_t m_takes = 0;
};

}  // namespace ntv2sim
