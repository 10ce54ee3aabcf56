#include "support/allocation_count.h"

#include <malloc.h>

#include <algorithm>
#include <new>

namespace {

thread_local size_t allocations = 0;

}  // namespace

size_t kx::test::AllocationCount() {
    return allocations;
}

// The array and nothrow forms end in these.
void* operator new(size_t _bytes, std::align_val_t _alignment) {
    ++allocations;
    void* memory = _aligned_malloc(std::max<size_t>(_bytes, 1), static_cast<size_t>(_alignment));
    return memory ? memory : throw std::bad_alloc();
}

void* operator new(size_t _bytes) {
    return operator new (_bytes, std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__});
}

void operator delete(void* _memory) noexcept {
    _aligned_free(_memory);
}

void operator delete(void* _memory, size_t) noexcept {
    _aligned_free(_memory);
}
