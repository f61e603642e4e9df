#include "platform/win32/menu_win32.h"

#include <memory>
#include <string>

#include "platform/win32/scoped_handle.h"

namespace platform {

namespace {

// A menu the agent loaded (owned: destroyed with this object) or one that the system or a
// parent menu owns (a view: only let go of).
class Win32Menu final : public IMenu {
public:
    // A view of a menu that lives elsewhere.
    Win32Menu(HMENU menu, HWND owner) : menu_(menu), owner_(owner) {}
    // Takes the menu over.
    Win32Menu(win32::ScopedMenu menu, HWND owner)
        : menu_(menu.Get()), owner_(owner), owned_(std::move(menu)) {}

    int ItemCount() override { return ::GetMenuItemCount(menu_); }
    std::uint32_t ItemId(int position) override { return ::GetMenuItemID(menu_, position); }
    bool RemoveAt(int position) override {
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
        return sub ? std::make_unique<Win32Menu>(sub, owner_) : nullptr;
    }
    std::uint32_t Track(std::uint32_t flags, Point at) override {
        return static_cast<std::uint32_t>(
            ::TrackPopupMenu(menu_, flags, at.x, at.y, 0, owner_, nullptr));
    }

private:
    HMENU menu_;
    HWND owner_;
    win32::ScopedMenu owned_;  // holds menu_ when this object owns it
};

}  // namespace

std::unique_ptr<IMenu> Win32Menus::LoadMenuResource(std::uint32_t id) {
    win32::ScopedMenu menu(::LoadMenuW(resources_, MAKEINTRESOURCEW(id)));
    return menu ? std::make_unique<Win32Menu>(std::move(menu), window_.Handle()) : nullptr;
}

std::unique_ptr<IMenu> Win32Menus::SystemMenu() {
    HMENU menu = ::GetSystemMenu(window_.Handle(), FALSE);
    return menu ? std::make_unique<Win32Menu>(menu, window_.Handle()) : nullptr;
}

void Win32Menus::EndOpenMenu() {
    ::EndMenu();
}

}  // namespace platform
