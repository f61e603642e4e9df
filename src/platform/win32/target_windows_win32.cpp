/*
 * Finds the window of another program and brings it forward or posts messages to it. FindByClass
 * supplies the handle that the other calls take, and ProcessId supplies the id for
 * AllowSetForeground. A window can vanish between two calls, so results have to be checked at each
 * step.
 */
#include "platform/win32/target_windows_win32.h"

#include "platform/win32/win32.h"

namespace platform {
namespace {

HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

WindowHandle FromHwnd(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// The synchronous forms send the window a message and wait until its thread has handled it: a
// program that hangs would hang the agent with it. Another thread's window gets the asynchronous
// forms, which only post.
bool OfAnotherThread(HWND window) {
    // A window that no longer exists gives thread id 0, which matches no running thread, so it
    // takes the asynchronous path.
    return ::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId();
}

}  // namespace

// Searches top-level windows only; 0 means none was found.
WindowHandle Win32TargetWindows::FindByClass(std::u16string_view className) {
    const std::wstring name = win32::WString(className);
    return FromHwnd(::FindWindowW(name.c_str(), nullptr));
}

// Gives the window itself when it has no active popup.
WindowHandle Win32TargetWindows::LastActivePopup(WindowHandle window) {
    return FromHwnd(::GetLastActivePopup(ToHwnd(window)));
}

bool Win32TargetWindows::IsMinimized(WindowHandle window) {
    return ::IsIconic(ToHwnd(window)) != FALSE;
}

void Win32TargetWindows::Restore(WindowHandle window) {
    const HWND hwnd = ToHwnd(window);
    if (OfAnotherThread(hwnd)) {
        ::ShowWindowAsync(hwnd, SW_RESTORE);
    } else {
        ::ShowWindow(hwnd, SW_RESTORE);
    }
}

// The system may refuse, depending on which process currently holds the right to the foreground.
bool Win32TargetWindows::SetForeground(WindowHandle window) {
    return ::SetForegroundWindow(ToHwnd(window)) != FALSE;
}

bool Win32TargetWindows::BringToTop(WindowHandle window) {
    const HWND hwnd = ToHwnd(window);
    if (!OfAnotherThread(hwnd)) {
        return ::BringWindowToTop(hwnd) != FALSE;
    }
    // The zero position and size are ignored because of the flags. Success here does not mean that
    // the window has already moved.
    return ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                          SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS) != FALSE;
}

std::uint32_t Win32TargetWindows::ProcessId(WindowHandle window) {
    DWORD processId = 0;
    // Returns 0 for a window that is gone.
    if (::GetWindowThreadProcessId(ToHwnd(window), &processId) == 0) {
        return 0;
    }
    return processId;
}

// Succeeds only while this process may itself set the foreground window.
bool Win32TargetWindows::AllowSetForeground(std::uint32_t processId) {
    return ::AllowSetForegroundWindow(processId) != FALSE;
}

// True means the message was queued, not that it was handled.
bool Win32TargetWindows::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    return ::PostMessageW(ToHwnd(window), message, wParam, lParam) != FALSE;
}

}  // namespace platform
