/*
 * Makes message-only windows and routes one message of each to its handler. A shared table leads
 * from the window handle to the target, which holds the handler and whether it may still run.
 * Destroying a window first detaches the target, then removes the table entry and the procedure,
 * and only then the window itself.
 */
#include "com/message_window.h"

#include <map>
#include <mutex>
#include <utility>

#include "com/error.h"
#include "com/module_lock.h"

namespace kx {

// Shared with a running window procedure, which may outlast the MessageWindow.
struct MessageWindow::Target {
    // Recursive, so that a handler can destroy its own window.
    std::recursive_mutex handlerLock;  // held while the handler runs
    std::function<void()> handler;
    UINT message = 0;
    bool attached = true;
};

namespace {

constexpr const wchar_t* kClassName = L"KXDevice_AJA2.MessageWindow";

// The lock also covers making windows and registering or unregistering their class. It is
// recursive because a constructor that fails calls Destroy while holding it.
struct Windows {
    std::recursive_mutex lock;
    std::map<HWND, std::shared_ptr<MessageWindow::Target>> targets;
};

Windows& AllWindows() {
    static Windows windows;
    return windows;
}

std::shared_ptr<MessageWindow::Target> TargetOf(HWND _window) {
    Windows& windows = AllWindows();
    const std::lock_guard guard(windows.lock);
    const auto found = windows.targets.find(_window);
    // The returned copy keeps the target alive once the lock is released, even if the entry is
    // erased meanwhile.
    return found == windows.targets.end() ? nullptr : found->second;
}

LRESULT CALLBACK WindowProcedure(HWND _window, UINT _message, WPARAM _wParam, LPARAM _lParam) {
    const auto target = TargetOf(_window);
    if (!target || _message != target->message) return DefWindowProcW(_window, _message, _wParam, _lParam);
    const std::lock_guard guard(target->handlerLock);
    // Checked under the lock, since the window may have been destroyed after the lookup.
    // ComBoundary keeps exceptions from leaving through the system's call.
    if (target->attached) ComBoundary(target->handler);
    return 0;
}

// The class has the system's procedure, so one that cannot be unregistered in time leads nowhere into the DLL.
HWND CreateMessageWindow(const wchar_t* _title) noexcept {
    const WNDCLASSW windowClass{.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                                .lpfnWndProc = DefWindowProcW,
                                .hInstance = ThisModule(),
                                .hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1),
                                .lpszClassName = kClassName};
    // Fails harmlessly when an earlier window has already registered the class.
    RegisterClassW(&windowClass);
    return CreateWindowExW(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, kClassName, _title,
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 64, 64, 192, 192, HWND_MESSAGE,
                           nullptr, ThisModule(), nullptr);
}

}  // namespace

MessageWindow::MessageWindow(const wchar_t* _title, UINT _message, std::function<void()> _handler)
    : m_target(std::make_shared<Target>()) {
    m_target->handler = std::move(_handler);
    m_target->message = _message;

    Windows& windows = AllWindows();
    const std::lock_guard guard(windows.lock);
    m_window = CreateMessageWindow(_title);
    if (!m_window) Throw(LastErrorResult());
    const HRESULT entered = ComBoundary([&] { windows.targets[m_window] = m_target; });
    if (FAILED(entered)) Destroy();
    ThrowIfFailed(entered);
    // Comes last, when the table entry is there for the procedure to find.
    SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProcedure));
}

bool MessageWindow::Destroy() noexcept {
    HWND window = std::exchange(m_window, nullptr);
    if (!window) return true;
    {
        // Waits for a handler running on another thread; once detached, no further one starts.
        const std::lock_guard guard(m_target->handlerLock);
        m_target->attached = false;
    }

    Windows& windows = AllWindows();
    const std::lock_guard guard(windows.lock);
    windows.targets.erase(window);
    // A window that has to stay a little longer must no longer lead into this DLL.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcW));
    const bool destroyed = DestroyWindow(window) != FALSE;
    // Kept for the caller, since the calls below may overwrite the last error.
    const DWORD error = GetLastError();
    // Only the window's own thread can destroy it. There, DefWindowProcW answers WM_CLOSE by doing
    // so.
    if (!destroyed) PostMessageW(window, WM_CLOSE, 0, 0);
    if (windows.targets.empty()) UnregisterClassW(kClassName, ThisModule());
    SetLastError(error);
    return destroyed;
}

}  // namespace kx
