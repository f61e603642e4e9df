#pragma once
// The window port over a dialog window, and the services that belong to that window: its tray
// icon, its menus and its timers. The window handle is attached when the dialog is created.
#include "platform/menu.h"
#include "platform/timer.h"
#include "platform/tray.h"
#include "platform/win32/win32.h"
#include "platform/window.h"

namespace platform {

class Win32Window final : public IWindow {
public:
    // Icons come from the resource module.
    explicit Win32Window(HMODULE resources) : resources_(resources) {}
    void Attach(HWND window) { window_ = window; }
    HWND Handle() const { return window_; }
    std::uintptr_t HandleValue() const override {
        return reinterpret_cast<std::uintptr_t>(window_);
    }

    bool IsVisible() override;
    void Show(int command) override;
    void SetForeground() override;
    bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void EndDialog(std::intptr_t result) override;
    Point CursorPos() override;
    IconHandle LoadAppIcon(std::uint32_t id) override;
    void SetIcon(IconHandle icon, bool big) override;
    std::uint32_t Dpi() override;
    void SetBounds(const Rect& bounds) override;

private:
    HMODULE resources_;
    HWND window_ = nullptr;
};

class Win32TrayIcons final : public ITrayIcons {
public:
    // The icon comes from the program's own module.
    Win32TrayIcons(const Win32Window& window, HINSTANCE ownModule)
        : window_(window), ownModule_(ownModule) {}

    bool Add(const TrayIconData& icon) override;
    bool Delete(std::uint32_t id) override;

private:
    const Win32Window& window_;
    HINSTANCE ownModule_;
};

class Win32Menus final : public IMenus {
public:
    Win32Menus(const Win32Window& window, HMODULE resources)
        : window_(window), resources_(resources) {}

    std::unique_ptr<IMenu> LoadMenuResource(std::uint32_t id) override;
    std::unique_ptr<IMenu> SystemMenu() override;

private:
    const Win32Window& window_;
    HMODULE resources_;
};

class Win32Timers final : public ITimers {
public:
    explicit Win32Timers(const Win32Window& window) : window_(window) {}

    std::uintptr_t Set(std::uintptr_t id, std::uint32_t milliseconds) override;
    bool Kill(std::uintptr_t id) override;
    void Sleep(std::uint32_t milliseconds) override;

private:
    const Win32Window& window_;
};

}  // namespace platform
