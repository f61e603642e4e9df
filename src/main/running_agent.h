#pragma once
// The composition root of a run of the agent: every object of the running main window, wired
// together in one place. The system's services go behind the ports here, the agent's logic
// objects (USB lookup, device identities, launcher, dialogs, the main window) get the ports they
// work through, and the main window's dialog host runs them. Nothing below main/ constructs
// these objects itself.
#include "app/AgentSession.h"
#include "detect/DeviceIdentity.h"
#include "detect/SetupApiTable.h"
#include "detect/UsbDeviceLookup.h"
#include "launch/Launcher.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/text_loader.h"
#include "platform/win32/atoms_win32.h"
#include "platform/win32/change_notify_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/menu_win32.h"
#include "platform/win32/process_start_win32.h"
#include "platform/win32/target_windows_win32.h"
#include "platform/win32/timer_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/volumes_win32.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_class_win32.h"
#include "platform/win32/window_win32.h"
#include "ui/SteckwartDlg.h"
#include "ui/win32/modal_dialogs_win32.h"
#include "ui/win32/steckwart_dlg_win32.h"

class RunningAgent {
public:
    // Built once the language module is the resource source: template, menu, icon and texts
    // come from it. `ownModule` is the program's module (window class, tray icon). Message boxes
    // report handler failures and failed starts.
    RunningAgent(HINSTANCE ownModule, platform::IModules& modules, platform::IRegistry& registry,
                 platform::ITextLoader& texts, platform::IMessageBox& messageBox,
                 const AgentContext& context);
    RunningAgent(const RunningAgent&) = delete;
    RunningAgent& operator=(const RunningAgent&) = delete;

    // Runs the main window until it ends; -1 when it could not be created.
    INT_PTR RunModal() { return host_.RunModal(); }
    HWND Handle() const { return host_.Handle(); }

private:
    // Declared in the order of construction: each object's ports come before it.
    HMODULE resources_;
    platform::Win32Window window_;
    platform::Win32TrayIcons tray_;
    platform::Win32Menus menus_;
    platform::Win32Timers timers_;
    platform::Win32ListView listView_;
    platform::Win32GlobalAtoms atoms_;
    platform::Win32ChangeNotifications notifications_;
    platform::Win32Volumes volumes_;
    platform::Win32WindowClasses windowClasses_;
    platform::Win32Clock clock_;
    platform::Win32FileSearch files_;
    platform::Win32DeviceSetup deviceSetup_;
    platform::Win32DeviceIo deviceIo_;
    SetupApiTable setupApi_;
    CUsbDeviceLookup usbLookup_;
    CDeviceIdentityParser devices_;
    platform::Win32TargetWindows targetWindows_;
    platform::Win32ProcessStart processes_;
    CLauncher launcher_;
    Win32ModalDialogs dialogs_;
    CSteckwartDlg dialog_;
    Win32SteckwartDlg host_;
};

// The exit clean-up of the main window's class: unregisters it if this process registered it.
void UnregisterMainWindowClass(HINSTANCE ownModule);
