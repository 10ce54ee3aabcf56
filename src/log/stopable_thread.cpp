#include "log/stopable_thread.h"

#include <utility>

namespace kx::MLog_P7_Impl {

StopableThread::StopableThread(DWORD _periodMs, std::function<void()> _task)
    : m_thread([this, _periodMs, task = std::move(_task)] {
          while (!m_stop.Wait(_periodMs)) task();
      }) {}

StopableThread::~StopableThread() {
    m_stop.Set();
    m_thread.join();
}

}  // namespace kx::MLog_P7_Impl
