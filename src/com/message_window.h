// A message-only window that passes one message to a handler, on the thread that made the window. Any thread may
// destroy it; the handler is not running then, unless it is the caller.
#pragma once

#include <functional>
#include <memory>

#include "com/windows.h"

namespace kx {

class MessageWindow {
public:
    // Throws when there is no window to be had.
    MessageWindow(const wchar_t* _title, UINT _message, std::function<void()> _handler);
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;
    ~MessageWindow() { Destroy(); }

    // False on a thread other than the window's, which then destroys it when it next takes its messages.
    bool Destroy() noexcept;

    HWND Handle() const noexcept { return m_window; }

    struct Target;

private:
    HWND m_window = nullptr;
    std::shared_ptr<Target> m_target;
};

}  // namespace kx
