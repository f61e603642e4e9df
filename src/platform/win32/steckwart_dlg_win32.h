#pragma once
// The agent's main window on the system: builds the ports over the dialog window and runs the
// dialog modally from template 102 of the resource module. Its dialog procedure unpacks each
// message into a call of the window's logic (CSteckwartDlg) and makes no decision of its own.
#include "detect/DeviceIdentity.h"
#include "detect/SetupApiTable.h"
#include "detect/UsbLookup.h"
#include "app/AgentSession.h"
#include "lang/TextLoader.h"
#include "launch/Launcher.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/win32/atoms_win32.h"
#include "platform/win32/change_notify_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/menu_win32.h"
#include "platform/win32/timer_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/process_start_win32.h"
#include "platform/win32/target_windows_win32.h"
#include "platform/win32/modal_dialogs_win32.h"
#include "platform/win32/volumes_win32.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_class_win32.h"
#include "platform/win32/window_win32.h"
#include "ui/SteckwartDlg.h"

namespace platform {

class Win32SteckwartDlg {
public:
    // `ownModule` is the program's module (window class, tray icon); dialog template, menu,
    // icon and strings come from the resource source of `modules`. Message boxes report handler
    // failures and failed starts.
    Win32SteckwartDlg(HINSTANCE ownModule, IModules& modules, IRegistry& registry,
                      ITextLoader& texts, IMessageBox& messageBox, const AgentContext& context);
    Win32SteckwartDlg(const Win32SteckwartDlg&) = delete;
    Win32SteckwartDlg& operator=(const Win32SteckwartDlg&) = delete;

    // Runs the dialog until it ends; -1 when it could not be created.
    INT_PTR RunModal();

    HWND Handle() const { return window_.Handle(); }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // A message the window handled: its result goes where a dialog procedure puts it.
    INT_PTR Answer(std::optional<std::intptr_t> result);

    HINSTANCE ownModule_;
    HMODULE resources_;
    IMessageBox& messageBox_;
    UINT taskbarCreated_;
    Win32Window window_;
    Win32TrayIcons tray_;
    Win32Menus menus_;
    Win32Timers timers_;
    Win32ListView listView_;
    Win32GlobalAtoms atoms_;
    Win32ChangeNotifications notifications_;
    Win32Volumes volumes_;
    Win32WindowClasses windowClasses_;
    Win32Clock clock_;
    Win32FileSearch files_;
    Win32DeviceSetup deviceSetup_;
    Win32DeviceIo deviceIo_;
    SetupApiTable setupApi_;
    CUsbDeviceLookup usbLookup_;
    CDeviceIdentityParser devices_;
    Win32TargetWindows targetWindows_;
    Win32ProcessStart processes_;
    CLauncher launcher_;
    Win32ModalDialogs dialogs_;
    CSteckwartDlg dialog_;
};

// The exit clean-up of the main window's class: unregisters it if this process registered it.
void UnregisterMainWindowClass(HINSTANCE ownModule);

}  // namespace platform
