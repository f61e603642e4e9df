#include "platform/win32/window_win32.h"

namespace platform {

bool Win32Window::IsVisible() {
    return ::IsWindowVisible(window_) != FALSE;
}

void Win32Window::Show(int command) {
    ::ShowWindow(window_, command);
}

void Win32Window::SetForeground() {
    ::SetForegroundWindow(window_);
}

bool Win32Window::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // True means the message was queued, not that the window has handled it.
    return ::PostMessageW(window_, message, wParam, lParam) != FALSE;
}

void Win32Window::EndDialog(std::intptr_t result) {
    ::EndDialog(window_, result);
}

Point Win32Window::CursorPos() {
    POINT point{};
    ::GetCursorPos(&point);
    return Point{point.x, point.y};
}

IconHandle Win32Window::LoadAppIcon(std::uint32_t id) {
    return reinterpret_cast<IconHandle>(::LoadIconW(resources_, MAKEINTRESOURCEW(id)));
}

// The window does not take ownership of the icon, which must stay valid for as long as the window
// shows it.
void Win32Window::SetIcon(IconHandle icon, bool big) {
    ::SendMessageW(window_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, static_cast<LPARAM>(icon));
}

std::uint32_t Win32Window::Dpi() {
    // The per-window answer exists from Windows 10 on; before it, the screen's DPI is the one.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window_); dpi != 0) {
            return dpi;
        }
    }
    HDC screen = ::GetDC(window_);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ::ReleaseDC(window_, screen);
    }
    return dpi > 0 ? static_cast<std::uint32_t>(dpi) : 96;
}

void Win32Window::SetBounds(const Rect& bounds) {
    ::SetWindowPos(window_, nullptr, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

int Win32Window::IsButtonChecked(int id) {
    return ::GetDlgItem(window_, id) != nullptr
               ? static_cast<int>(::IsDlgButtonChecked(window_, id))
               : 0;
}

void Win32Window::CheckButton(int id, int state) {
    if (::GetDlgItem(window_, id) != nullptr) {
        ::CheckDlgButton(window_, id, static_cast<UINT>(state));
    }
}

std::u16string Win32Window::ItemText(int id) {
    HWND item = ::GetDlgItem(window_, id);
    if (item == nullptr) {
        return {};
    }
    const int length = ::GetWindowTextLengthW(item);
    if (length <= 0) {
        return {};
    }
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = ::GetWindowTextW(item, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    return std::u16string(text.begin(), text.end());
}

void Win32Window::ShowItem(int id, bool visible) {
    if (HWND item = ::GetDlgItem(window_, id)) {
        ::ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
    }
}

void Win32Window::FocusFirstTabStop() {
    if (HWND first = ::GetNextDlgTabItem(window_, nullptr, FALSE)) {
        ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
    }
}

}  // namespace platform
