#pragma once
// The main window's registrations for device-interface and shell change notifications, what a
// shell notification holds once the shell has vouched for it, and the system version that the
// release of the device registration depends on.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/device_setup.h"
#include "platform/port_handle.h"

namespace platform {

using DeviceNotifyHandle = std::uintptr_t;

namespace shcnrf {
inline constexpr std::uint32_t kInterruptLevel = 0x0001;      // SHCNRF_InterruptLevel
inline constexpr std::uint32_t kShellLevel = 0x0002;          // SHCNRF_ShellLevel
inline constexpr std::uint32_t kRecursiveInterrupt = 0x1000;  // SHCNRF_RecursiveInterrupt
inline constexpr std::uint32_t kNewDelivery = 0x8000;         // SHCNRF_NewDelivery
}  // namespace shcnrf

namespace shcne {
inline constexpr std::uint32_t kMediaInserted = 0x00000020;  // SHCNE_MEDIAINSERTED
inline constexpr std::uint32_t kMediaRemoved = 0x00000040;   // SHCNE_MEDIAREMOVED
}  // namespace shcne

// A shell change notification, read through the shell's lock.
struct ShellChange {
    std::uint32_t event = 0;
    // The file-system path of the first item (SHGetPathFromIDListW, 260 characters); empty when
    // the item has none.
    std::u16string firstItemPath;
};

class IChangeNotifications {
public:
    virtual ~IChangeNotifications() = default;
    // (major << 8) | minor, for example 0x0601 for Windows 7.
    virtual std::uint32_t SystemVersion() = 0;

    // RegisterDeviceNotificationW for the main window with a device-interface filter for the
    // class (record size 32, empty name), DEVICE_NOTIFY_WINDOW_HANDLE; 0 when it failed.
    virtual DeviceNotifyHandle RegisterDeviceInterface(const Guid& interfaceClass) = 0;
    virtual bool UnregisterDeviceNotification(DeviceNotifyHandle handle) = 0;

    // SHChangeNotifyRegister for the main window of one recursive entry, the desktop folder, with
    // the sources and events given, delivering `message`; 0 when the desktop folder cannot be
    // obtained or the registration fails.
    virtual std::uint32_t RegisterShellNotification(std::uint32_t sources, std::uint32_t events,
                                                    std::uint32_t message) = 0;
    virtual bool DeregisterShellNotification(std::uint32_t id) = 0;

    // The notification of a message of the new delivery form (SHCNRF_NewDelivery): wParam and
    // lParam go to SHChangeNotification_Lock as the shell's handle and the sender's process id;
    // the event and the first item are read, and the lock is released again. None when they do
    // not lock: then the shell did not send the message, and nothing of it may be read.
    virtual std::optional<ShellChange> ReadShellChange(std::uintptr_t wParam,
                                                       std::intptr_t lParam) = 0;
};

// Owns one device-interface registration. The registration is released at the latest when the
// owner goes; Reset() lets the window give it up earlier, at its destruction.
struct DeviceNotificationTraits
    : PortHandleTraits<IChangeNotifications, DeviceNotifyHandle, DeviceNotifyHandle{0}> {
    static void Close(IChangeNotifications& port, DeviceNotifyHandle handle) {
        port.UnregisterDeviceNotification(handle);
    }
};
using DeviceNotification = PortHandle<DeviceNotificationTraits>;

// Owns one shell change-notification registration, in the same way.
struct ShellNotificationTraits : PortHandleTraits<IChangeNotifications, std::uint32_t, 0u> {
    static void Close(IChangeNotifications& port, std::uint32_t id) {
        port.DeregisterShellNotification(id);
    }
};
using ShellNotification = PortHandle<ShellNotificationTraits>;

}  // namespace platform
