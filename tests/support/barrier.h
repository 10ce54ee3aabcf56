// Lets threads of a test go on together. std::barrier and std::latch can miss a wake-up in MinGW's library, and hang.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace kx::test {

class Barrier {
public:
    explicit Barrier(size_t _threads) : m_threads(_threads) {}

    // Returns when all have arrived. It can be used again at once.
    void ArriveAndWait() {
        std::unique_lock lock(m_lock);
        const size_t complete = (m_arrivals++ / m_threads + 1) * m_threads;
        m_arrived.notify_all();
        m_arrived.wait(lock, [&] { return m_arrivals >= complete; });
    }

private:
    const size_t m_threads;
    std::mutex m_lock;
    std::condition_variable m_arrived;
    size_t m_arrivals = 0;
};

}  // namespace kx::test
