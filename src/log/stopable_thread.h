// A thread that repeats a task at a fixed period until it is destroyed. Destroy it on another thread, and never under
// the loader lock.
#pragma once

#include <functional>
#include <thread>

#include "base/handle.h"

namespace kx::MLog_P7_Impl {

class StopableThread {
public:
    // The task first runs one period from now. It must not throw.
    StopableThread(DWORD _periodMs, std::function<void()> _task);
    StopableThread(const StopableThread&) = delete;
    StopableThread& operator=(const StopableThread&) = delete;
    ~StopableThread();

private:
    Event m_stop{EventReset::Manual};
    std::thread m_thread;
};

}  // namespace kx::MLog_P7_Impl
