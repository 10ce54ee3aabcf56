// Counts the calls of operator new, which allocation_count.cpp replaces for the whole program.
#pragma once

#include <cstddef>

namespace kx::test {

// Those made by the calling thread.
size_t AllocationCount();

}  // namespace kx::test
