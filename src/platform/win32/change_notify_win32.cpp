#include "platform/win32/change_notify_win32.h"

#include "platform/win32/win32.h"

#include <shlobj.h>

namespace platform {

std::uint32_t Win32ChangeNotifications::SystemVersion() {
    const DWORD version = ::GetVersion();
    return (static_cast<std::uint32_t>(LOBYTE(LOWORD(version))) << 8) | HIBYTE(LOWORD(version));
}

bool Win32ChangeNotifications::UnregisterDeviceNotification(DeviceNotifyHandle handle) {
    return ::UnregisterDeviceNotification(reinterpret_cast<HDEVNOTIFY>(handle)) != FALSE;
}

bool Win32ChangeNotifications::DeregisterShellNotification(std::uint32_t id) {
    return ::SHChangeNotifyDeregister(id) != FALSE;
}

}  // namespace platform
