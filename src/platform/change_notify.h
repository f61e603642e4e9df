#pragma once
// Releasing the main window's registrations for device-interface and shell change
// notifications, and the system version that the release of the first depends on.
#include <cstdint>

namespace platform {

using DeviceNotifyHandle = std::uintptr_t;

class IChangeNotifications {
public:
    virtual ~IChangeNotifications() = default;
    // (major << 8) | minor, for example 0x0601 for Windows 7.
    virtual std::uint32_t SystemVersion() = 0;
    virtual bool UnregisterDeviceNotification(DeviceNotifyHandle handle) = 0;
    virtual bool DeregisterShellNotification(std::uint32_t id) = 0;
};

}  // namespace platform
