// A byte buffer whose capacity only grows. It has no lock: its owner puts the calls in order.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "base/auto_obj.h"

namespace kx {

// Blocks from the process heap, which aligns them to 16 bytes on 64-bit Windows.
struct CHeapAlloc {
    static uint8_t* Alloc(size_t _size) noexcept;
    void operator()(uint8_t* _block) const noexcept;
};

// Blocks from the free store.
struct CNewAlloc {
    static uint8_t* Alloc(size_t _size) noexcept;
    void operator()(uint8_t* _block) const noexcept;
};

// A size that does not fit 32 bits, or that the allocator refuses, gives E_OUTOFMEMORY and an empty buffer.
template <class Allocator>
class CBLOBHolder final : public AutoObjBase {
public:
    static CAutoObj<CBLOBHolder> CreateInstance() { return MakeAutoObj<CBLOBHolder>(); }

    // Sets the size. S_FALSE when the block sufficed; a new block does not get the old contents.
    HRESULT Alloc(size_t _size, bool _zeroFill) noexcept;

    // Makes room for `_size` bytes from the offset `*_consumed` on, keeping the bytes there. S_FALSE when they stay
    // where they are; S_OK when they now lie at the start and `*_consumed` is 0.
    HRESULT Realloc(size_t _size, size_t* _consumed = nullptr) noexcept;

    // Copies as much of `_source` to `_offset` as lies within the size.
    CBLOBHolder& Write(const void* _source, size_t _count, size_t _offset) noexcept;

    // Replaces the contents with the whole stream.
    HRESULT LoadFromStream(IStream* _stream) noexcept;

    uint8_t* Data() const noexcept { return m_block.get(); }
    size_t Size() const noexcept { return m_size; }
    size_t Capacity() const noexcept { return m_capacity; }
    std::span<uint8_t> Bytes() const noexcept { return {Data(), m_size}; }

private:
    HRESULT Grow(size_t _capacity, std::span<const uint8_t> _kept) noexcept;

    std::unique_ptr<uint8_t, Allocator> m_block;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

extern template class CBLOBHolder<CHeapAlloc>;
extern template class CBLOBHolder<CNewAlloc>;

}  // namespace kx
