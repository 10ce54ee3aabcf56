// Counts and fails the calls of operator new, which allocation_count.cpp replaces for the whole program.
#pragma once

#include <cstddef>

namespace kx::test {

// Those made by the calling thread.
size_t AllocationCount();

// While it lives, one allocation of the calling thread fails: the one that follows `_granted` others.
class FailingAllocation {
public:
    explicit FailingAllocation(size_t _granted);
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    bool HasFailed() const { return AllocationCount() >= m_failing; }

private:
    size_t m_failing;
};

}  // namespace kx::test
