#pragma once
// Records which notification registrations were released.
#include <vector>

#include "platform/change_notify.h"

namespace platform {

class FakeChangeNotifications final : public IChangeNotifications {
public:
    std::uint32_t SystemVersion() override { return version; }
    bool UnregisterDeviceNotification(DeviceNotifyHandle handle) override {
        releasedDevices.push_back(handle);
        return true;
    }
    bool DeregisterShellNotification(std::uint32_t id) override {
        releasedShell.push_back(id);
        return true;
    }

    std::uint32_t version = 0x0601;
    std::vector<DeviceNotifyHandle> releasedDevices;
    std::vector<std::uint32_t> releasedShell;
};

}  // namespace platform
