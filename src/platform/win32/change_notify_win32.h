#pragma once
// Releasing device-interface and shell change notification registrations.
#include "platform/change_notify.h"

namespace platform {

class Win32ChangeNotifications final : public IChangeNotifications {
public:
    std::uint32_t SystemVersion() override;
    bool UnregisterDeviceNotification(DeviceNotifyHandle handle) override;
    bool DeregisterShellNotification(std::uint32_t id) override;
};

}  // namespace platform
