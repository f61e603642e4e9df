/*
 * Stands in for notification registration by writing calls down instead of reaching the system.
 * Each successful registration stores its arguments and hands out the next number as its handle;
 * each release appends the given handle to its own list. A refused registration answers 0, leaves
 * no trace and uses up no number. Shell messages are read by looking up their parameter pair in
 * shellChanges, which has to be filled beforehand.
 */
#pragma once
// Notification registrations in memory: what was registered, what was released, and the shell
// notifications that a test lets lock.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/change_notify.h"

namespace platform {

class FakeChangeNotifications final : public IChangeNotifications {
public:
    struct ShellRegistration {
        std::uint32_t sources;
        std::uint32_t events;
        std::uint32_t message;
    };

    std::uint32_t SystemVersion() override { return version; }

    DeviceNotifyHandle RegisterDeviceInterface(const Guid& interfaceClass) override {
        if (refuseDevice) {
            return 0;
        }
        deviceClasses.push_back(interfaceClass);
        return nextDeviceHandle++;
    }
    // Takes every handle, even 0, one never given out or one already released, so a double release
    // shows as two entries in releasedDevices.
    bool UnregisterDeviceNotification(DeviceNotifyHandle handle) override {
        releasedDevices.push_back(handle);
        return true;
    }
    std::uint32_t RegisterShellNotification(std::uint32_t sources, std::uint32_t events,
                                            std::uint32_t message) override {
        if (refuseShell) {
            return 0;
        }
        shellRegistrations.push_back({sources, events, message});
        return nextShellId++;
    }
    bool DeregisterShellNotification(std::uint32_t id) override {
        releasedShell.push_back(id);
        return true;
    }
    std::optional<ShellChange> ReadShellChange(std::uintptr_t wParam,
                                               std::intptr_t lParam) override {
        // The lookup does not consume the entry: the same message can be read again with the same
        // outcome.
        auto it = shellChanges.find({wParam, lParam});
        if (it == shellChanges.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    std::uint32_t version = 0x0601;
    bool refuseDevice = false;
    bool refuseShell = false;
    DeviceNotifyHandle nextDeviceHandle = 0x77;
    std::uint32_t nextShellId = 5;
    std::vector<Guid> deviceClasses;
    std::vector<ShellRegistration> shellRegistrations;
    std::vector<DeviceNotifyHandle> releasedDevices;
    std::vector<std::uint32_t> releasedShell;
    // What the parameters of a message lock to; any other pair does not lock.
    std::map<std::pair<std::uintptr_t, std::intptr_t>, ShellChange> shellChanges;
};

}  // namespace platform
