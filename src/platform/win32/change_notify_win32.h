#pragma once
// The main window's device-interface and shell change-notification registrations, and the
// shell's notifications read through its lock.
#include "platform/change_notify.h"
#include "platform/win32/window_win32.h"

namespace platform {

class Win32ChangeNotifications final : public IChangeNotifications {
public:
    // Registrations are made for this window, once it is attached.
    explicit Win32ChangeNotifications(const Win32Window& window) : window_(window) {}

    std::uint32_t SystemVersion() override;
    DeviceNotifyHandle RegisterDeviceInterface(const Guid& interfaceClass) override;
    bool UnregisterDeviceNotification(DeviceNotifyHandle handle) override;
    std::uint32_t RegisterShellNotification(std::uint32_t sources, std::uint32_t events,
                                            std::uint32_t message) override;
    bool DeregisterShellNotification(std::uint32_t id) override;
    std::optional<ShellChange> ReadShellChange(std::uintptr_t wParam,
                                               std::intptr_t lParam) override;

private:
    const Win32Window& window_;
};

}  // namespace platform
