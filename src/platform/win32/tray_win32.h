#pragma once
// The notification-area port over Shell_NotifyIconW, for the icons of one window.
#include "platform/tray.h"
#include "platform/win32/window_win32.h"

namespace platform {

class Win32TrayIcons final : public ITrayIcons {
public:
    // The icon comes from the program's own module.
    Win32TrayIcons(const Win32Window& window, HINSTANCE ownModule)
        : window_(window), ownModule_(ownModule) {}

    bool Add(const TrayIconData& icon) override;
    bool Modify(const TrayIconData& icon) override;
    bool Delete(std::uint32_t id) override;
    bool UseVersion4(std::uint32_t id) override;
    bool ReturnFocus(std::uint32_t id) override;
    bool ShowBalloon(std::uint32_t id, const std::u16string& title,
                     const std::u16string& text) override;

private:
    bool Put(DWORD action, const TrayIconData& icon);

    const Win32Window& window_;
    HINSTANCE ownModule_;
};

}  // namespace platform
