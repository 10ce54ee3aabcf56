// A lock and a condition on Windows' slim primitives. Those of MinGW's standard library are kernel objects, which
// under Wine cost a hundred times as much.
#pragma once

#include <chrono>

namespace ntv2sim {

class Mutex {
public:
    void lock();    // NOLINT(readability-identifier-naming): the names that std::lock_guard needs
    void unlock();  // NOLINT(readability-identifier-naming)

private:
    friend class Condition;

    void* m_native = nullptr;
};

class Condition {
public:
    // May return early. The caller holds _mutex.
    void WaitFor(Mutex& _mutex, std::chrono::nanoseconds _time);
    void WakeAll();

private:
    void* m_native = nullptr;
};

}  // namespace ntv2sim
