#pragma once
// The menu port: menu resources of the resource module and the system menu of one window.
#include "platform/menu.h"
#include "platform/win32/window_win32.h"

namespace platform {

class Win32Menus final : public IMenus {
public:
    Win32Menus(const Win32Window& window, HMODULE resources)
        : window_(window), resources_(resources) {}

    std::unique_ptr<IMenu> LoadMenuResource(std::uint32_t id) override;
    std::unique_ptr<IMenu> SystemMenu() override;
    void EndOpenMenu() override;

private:
    const Win32Window& window_;
    HMODULE resources_;
};

}  // namespace platform
