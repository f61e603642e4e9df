/*
 * Drives one dialog window together with its tray icons, menus and timers. The tray and timer
 * adapters ask Win32Window for its handle at each call, so Attach has to come first. Win32Menus
 * wraps menu handles in Win32Menu objects, which instead keep the window handle they were created
 * with and hand it down to their submenus.
 */
#include "platform/win32/window_win32.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/scoped_handle.h"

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

namespace {

// The notification record as system version 5.0 defined it, which every later shell accepts.
NOTIFYICONDATAW Version5Record(HWND window, std::uint32_t id) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = window;
    data.uID = id;
    return data;
}

}  // namespace

bool Win32TrayIcons::Add(const TrayIconData& icon) {
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), icon.id);
    data.uFlags = icon.flags;
    data.uCallbackMessage = icon.callbackMessage;
    win32::ScopedIcon image(static_cast<HICON>(
        ::LoadImageW(ownModule_, MAKEINTRESOURCEW(icon.iconResource), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0)));
    // The shell copies the icon, so ScopedIcon may release it on return.
    data.hIcon = image.Get();
    // A longer tip is cut, not refused; szTip has 128 units, so at most 127 are copied before the
    // terminator.
    const std::size_t length =
        std::min({icon.tip.size(), kTrayTipCapacity, std::size(data.szTip) - 1});
    std::copy_n(icon.tip.data(), length, reinterpret_cast<char16_t*>(data.szTip));
    data.szTip[length] = L'\0';
    return ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

bool Win32TrayIcons::Delete(std::uint32_t id) {
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), id);
    return ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

namespace {

// A menu handle with a flag for who destroys it. Loaded menus are owned; the system menu belongs
// to its window and a submenu to its parent, so those wrappers leave the handle alone and must not
// be used after its holder has gone.
class Win32Menu final : public IMenu {
public:
    Win32Menu(HMENU menu, HWND owner, bool owned) : menu_(menu), owner_(owner), owned_(owned) {}
    ~Win32Menu() override {
        if (owned_) {
            ::DestroyMenu(menu_);
        }
    }
    // A copy of an owning wrapper would destroy the same menu twice.
    Win32Menu(const Win32Menu&) = delete;
    Win32Menu& operator=(const Win32Menu&) = delete;

    int ItemCount() override { return ::GetMenuItemCount(menu_); }
    // An item that opens a submenu has no id and gives 0xFFFFFFFF, the system's -1 as unsigned.
    std::uint32_t ItemId(int position) override { return ::GetMenuItemID(menu_, position); }
    bool RemoveAt(int position) override {
        // Later items move down by one, so a loop that removes several should run from the last
        // position to the first.
        return ::RemoveMenu(menu_, position, MF_BYPOSITION) != FALSE;
    }
    bool AppendSeparator() override {
        return ::AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr) != FALSE;
    }
    bool AppendItem(std::uint32_t command, std::u16string_view text) override {
        const std::wstring buffer = win32::WString(text);
        return ::AppendMenuW(menu_, MF_STRING, command, buffer.c_str()) != FALSE;
    }
    std::unique_ptr<IMenu> SubMenu(int position) override {
        HMENU sub = ::GetSubMenu(menu_, position);
        return sub ? std::make_unique<Win32Menu>(sub, owner_, false) : nullptr;
    }
    std::uint32_t Track(std::uint32_t flags, Point at) override {
        // With TPM_RETURNCMD in the flags this is the chosen command, or 0 when the menu was
        // dismissed; without it, non-zero only means success.
        return static_cast<std::uint32_t>(
            ::TrackPopupMenu(menu_, flags, at.x, at.y, 0, owner_, nullptr));
    }

private:
    HMENU menu_;
    HWND owner_;
    bool owned_;
};

}  // namespace

std::unique_ptr<IMenu> Win32Menus::LoadMenuResource(std::uint32_t id) {
    HMENU menu = ::LoadMenuW(resources_, MAKEINTRESOURCEW(id));
    return menu ? std::make_unique<Win32Menu>(menu, window_.Handle(), true) : nullptr;
}

std::unique_ptr<IMenu> Win32Menus::SystemMenu() {
    // FALSE asks for the window's own copy of the system menu, which may be changed; TRUE would
    // reset it to the default.
    HMENU menu = ::GetSystemMenu(window_.Handle(), FALSE);
    return menu ? std::make_unique<Win32Menu>(menu, window_.Handle(), false) : nullptr;
}

std::uintptr_t Win32Timers::Set(std::uintptr_t id, std::uint32_t milliseconds) {
    // Setting an id that is already running on this window replaces that timer, so its wait starts
    // again.
    return ::SetTimer(window_.Handle(), id, milliseconds, nullptr);
}

bool Win32Timers::Kill(std::uintptr_t id) {
    return ::KillTimer(window_.Handle(), id) != FALSE;
}

// Blocks the calling thread; on the window's thread, no messages or timer ticks are handled
// meanwhile.
void Win32Timers::Sleep(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

}  // namespace platform
