// The memory of one picture, taken from a pool and given back to it. The pool may be used by any thread.
//
// The memory is 16-byte aligned and ends as close as that allows before a page without access, so that code which runs
// past a picture crashes its test. Memory from the pool holds whatever its last user left.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace kx::sim {

class PictureMemory;

class Picture {
public:
    Picture() = default;
    explicit Picture(uint32_t _bytes);

    Picture(const Picture& _other);
    Picture(Picture&&) noexcept = default;
    Picture& operator=(const Picture&) = delete;
    Picture& operator=(Picture&&) noexcept = default;
    ~Picture() = default;

    // Empty, with a null address, when there is no picture.
    std::span<uint8_t> Bytes() const;

private:
    struct ReturnToPool {
        void operator()(PictureMemory* _memory) const noexcept;
    };

    std::unique_ptr<PictureMemory, ReturnToPool> m_memory;
};

}  // namespace kx::sim
