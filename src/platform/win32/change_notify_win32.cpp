/*
 * Registers the attached window for two kinds of news, device interfaces of one class and shell
 * changes anywhere under the desktop, and takes both registrations back by the handle or id that
 * registering returned. The shell's messages carry only a handle and a process id, so the receiver
 * of such a message passes its two parameters to ReadShellChange to learn the event and the first
 * item's path.
 */
#include "platform/win32/change_notify_win32.h"

#include "platform/win32/win32.h"

#include <dbt.h>
#include <shlobj.h>

#include <cstring>

namespace platform {

std::uint32_t Win32ChangeNotifications::SystemVersion() {
    const DWORD version = ::GetVersion();
    // GetVersion keeps the major number in the lowest byte and the minor one above it. Swapping
    // them makes versions comparable as plain numbers: 6.1 becomes 0x0601, which is above 5.1 as
    // 0x0501.
    return (static_cast<std::uint32_t>(LOBYTE(LOWORD(version))) << 8) | HIBYTE(LOWORD(version));
}

DeviceNotifyHandle Win32ChangeNotifications::RegisterDeviceInterface(const Guid& interfaceClass) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    static_assert(sizeof filter.dbcc_classguid == sizeof interfaceClass);
    // The two types are distinct but hold the same bytes, so the class is copied whole; the
    // assertion stops the build if their sizes part.
    std::memcpy(&filter.dbcc_classguid, &interfaceClass, sizeof interfaceClass);
    return reinterpret_cast<DeviceNotifyHandle>(
        ::RegisterDeviceNotificationW(window_.Handle(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE));
}

bool Win32ChangeNotifications::UnregisterDeviceNotification(DeviceNotifyHandle handle) {
    return ::UnregisterDeviceNotification(reinterpret_cast<HDEVNOTIFY>(handle)) != FALSE;
}

std::uint32_t Win32ChangeNotifications::RegisterShellNotification(std::uint32_t sources,
                                                                  std::uint32_t events,
                                                                  std::uint32_t message) {
    PIDLIST_ABSOLUTE desktop = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(window_.Handle(), CSIDL_DESKTOP, &desktop)) ||
        desktop == nullptr) {
        // The same answer as a failed SHChangeNotifyRegister, so a caller has one value to test.
        return 0;
    }
    SHChangeNotifyEntry entry{};
    entry.pidl = desktop;
    // The desktop is the root of the shell's namespace, so with its children included this single
    // entry covers every folder.
    entry.fRecursive = TRUE;
    const ULONG id = ::SHChangeNotifyRegister(window_.Handle(), static_cast<int>(sources),
                                              static_cast<LONG>(events), message, 1, &entry);
    // The shell keeps its own copy of the entry's item list. The shell frees what it handed out:
    // the program needs no import of the COM library for it.
    ::ILFree(desktop);
    return id;
}

bool Win32ChangeNotifications::DeregisterShellNotification(std::uint32_t id) {
    return ::SHChangeNotifyDeregister(id) != FALSE;
}

std::optional<ShellChange> Win32ChangeNotifications::ReadShellChange(std::uintptr_t wParam,
                                                                     std::intptr_t lParam) {
    PIDLIST_ABSOLUTE* items = nullptr;
    LONG event = 0;
    // The shell checks the handle and the process: parameters that another program made up do
    // not lock, and nothing behind them is read.
    HANDLE lock = ::SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam),
                                              static_cast<DWORD>(lParam), &items, &event);
    if (lock == nullptr) {
        return std::nullopt;
    }
    ShellChange change;
    change.event = static_cast<std::uint32_t>(event);
    wchar_t path[MAX_PATH] = {};
    // The items lie in the locked memory, so the path must be taken before the unlock. An item
    // without a file system path, or no item at all, still gives a change with its event, only
    // without a path.
    if (items != nullptr && items[0] != nullptr && ::SHGetPathFromIDListW(items[0], path)) {
        change.firstItemPath = reinterpret_cast<const char16_t*>(path);
    }
    ::SHChangeNotification_Unlock(lock);
    return change;
}

}  // namespace platform
