/*
 * Replaces the global operator new and delete to count each thread's allocations and to make a
 * chosen one throw.
 */
#include "support/allocation_count.h"

#include <malloc.h>

#include <algorithm>
#include <new>

namespace {

thread_local size_t allocations = 0;
thread_local size_t failing = 0;  // the number of the allocation that fails; 0 for none

}  // namespace

size_t kx::test::AllocationCount() {
    return allocations;
}

// After 5 allocations, a `_granted` of 2 makes the 8th fail. The count moves past that number, so
// later ones succeed.
kx::test::FailingAllocation::FailingAllocation(size_t _granted) : m_failing(allocations + _granted + 1) {
    failing = m_failing;
}

kx::test::FailingAllocation::~FailingAllocation() {
    failing = 0;
}

// The array and nothrow forms end in these.
void* operator new(size_t _bytes, std::align_val_t _alignment) {
    if (++allocations == failing) throw std::bad_alloc();
    // A request for 0 bytes must still give a valid pointer, so at least one is asked for.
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
