/*
 * Keeps bytes in one block, which only Grow replaces, when a request exceeds the capacity. A
 * failed Grow frees the old block and leaves size and capacity at 0, so the contents are lost.
 * Requests that fit reuse the block, moving bytes within it if needed.
 */
#include "base/blob_holder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kx {
namespace {

static_assert(MEMORY_ALLOCATION_ALIGNMENT == 16);

// Leaves room for a caller's rounding up in 32 bits.
constexpr size_t kLargestBlock = UINT32_MAX - 64;

}  // namespace

uint8_t* CHeapAlloc::Alloc(size_t _size) noexcept {
    return static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, _size));
}

void CHeapAlloc::operator()(uint8_t* _block) const noexcept {
    HeapFree(GetProcessHeap(), 0, _block);
}

uint8_t* CNewAlloc::Alloc(size_t _size) noexcept {
    return new (std::nothrow) uint8_t[_size];
}

void CNewAlloc::operator()(uint8_t* _block) const noexcept {
    delete[] _block;
}

template <class Allocator>
HRESULT CBLOBHolder<Allocator>::Grow(size_t _capacity, std::span<const uint8_t> _kept) noexcept {
    // `_kept` may lie in the old block, so the copy comes before the assignment that frees it.
    std::unique_ptr<uint8_t, Allocator> block(_capacity <= kLargestBlock ? Allocator::Alloc(_capacity) : nullptr);
    if (block) std::copy(_kept.begin(), _kept.end(), block.get());
    m_block = std::move(block);
    m_size = m_capacity = m_block ? _capacity : 0;
    return m_block ? S_OK : E_OUTOFMEMORY;
}

template <class Allocator>
HRESULT CBLOBHolder<Allocator>::Alloc(size_t _size, bool _zeroFill) noexcept {
    m_size = _size;
    const HRESULT result = _size <= m_capacity ? S_FALSE : Grow(_size, {});
    // After a failed Grow the size is 0, so nothing is written through the null pointer.
    if (_zeroFill) std::fill_n(Data(), m_size, uint8_t{0});
    return result;
}

template <class Allocator>
HRESULT CBLOBHolder<Allocator>::Realloc(size_t _size, size_t* _consumed) noexcept {
    const size_t consumed = _consumed ? std::min(*_consumed, m_size) : 0;
    const std::span<uint8_t> kept = Bytes().subspan(consumed);
    // With capacity 100, size 60 and 40 consumed, 20 bytes are kept: a request for 50 fits behind
    // the offset and moves nothing, one for 80 shifts them to the start.
    if (_size != 0 && !kept.empty() && _size <= m_capacity - consumed) {
        m_size = consumed + _size;
        return S_FALSE;
    }
    if (_size > m_capacity) {
        if (FAILED(Grow(_size, kept))) return E_OUTOFMEMORY;
    } else if (!kept.empty()) {
        std::memmove(Data(), kept.data(), kept.size());
    }
    m_size = _size;
    if (_consumed) *_consumed = 0;
    return S_OK;
}

template <class Allocator>
CBLOBHolder<Allocator>& CBLOBHolder<Allocator>::Write(const void* _source, size_t _count, size_t _offset) noexcept {
    // Subtracting cannot wrap once the offset is below the size, as `_offset + _count` could.
    if (_source && _offset < m_size) std::memmove(Data() + _offset, _source, std::min(_count, m_size - _offset));
    return *this;
}

template <class Allocator>
HRESULT CBLOBHolder<Allocator>::LoadFromStream(IStream* _stream) noexcept {
    if (!_stream) return E_POINTER;
    ULARGE_INTEGER end{};
    HRESULT result = _stream->Seek({}, STREAM_SEEK_END, &end);
    if (SUCCEEDED(result)) result = Alloc(end.QuadPart, false);
    if (SUCCEEDED(result)) result = _stream->Seek({}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (SUCCEEDED(result) && m_size != 0) result = _stream->Read(Data(), static_cast<ULONG>(m_size), &read);
    // A short read shortens the contents; a failure before the read empties them.
    m_size = std::min<size_t>(m_size, read);
    return FAILED(result) ? result : S_OK;
}

// The member bodies are visible only here, so an allocator needs its line.
template class CBLOBHolder<CHeapAlloc>;
template class CBLOBHolder<CNewAlloc>;

}  // namespace kx
