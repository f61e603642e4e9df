#pragma once
// The composition root of a run of the agent: every object of the run, wired together in one
// place. The system's services go behind the ports here, the agent's logic objects (the agent
// core, the launcher, the dialogs, the main window that is the core's view, and on the worker
// the USB lookup and the device identities) get the ports they work through. The run registers
// the main window's class, starts the core once its window exists and runs the window's host,
// which hands the agent's messages to the core and the others to the view, until the core ends.
// Nothing below main/ constructs these objects itself.
#include <memory>
#include <optional>
#include <stop_token>

#include "agent/AgentCore.h"
#include "app/AgentSession.h"
#include "launch/Launcher.h"
#include "main/worker_services.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/text_loader.h"
#include "platform/win32/atoms_win32.h"
#include "platform/win32/change_notify_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/menu_win32.h"
#include "platform/win32/message_box_win32.h"
#include "platform/win32/process_start_win32.h"
#include "platform/win32/target_windows_win32.h"
#include "platform/win32/timer_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/volumes_win32.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_class_win32.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/worker_win32.h"
#include "ui/MainWindowClass.h"
#include "ui/MessageBoxQueue.h"
#include "ui/SteckwartDlg.h"
#include "ui/win32/late_controls_win32.h"
#include "ui/win32/modal_dialogs_win32.h"
#include "ui/win32/steckwart_dlg_win32.h"

class RunningAgent {
public:
    // Built once the language module is the resource source: template, menu, icon and texts
    // come from it. `ownModule` is the program's module (window class, tray icon). `registry` is
    // the process's and outlives the run. The main window's own boxes (failed starts, handler
    // failures) are owned by it and go through `mainWindowBoxes` when given, through boxes of the
    // system otherwise; so do those of its dialogs.
    RunningAgent(HINSTANCE ownModule, platform::IModules& modules, platform::IRegistry& registry,
                 platform::ITextLoader& texts, const AgentContext& context,
                 platform::IMessageBox* mainWindowBoxes = nullptr);
    RunningAgent(const RunningAgent&) = delete;
    RunningAgent& operator=(const RunningAgent&) = delete;

    // Runs the agent until it ends; -1 when its window could not be created.
    INT_PTR RunModal();
    HWND Handle() const { return host_.Handle(); }
    // False when the window ended while work on the worker was still under way past its wait
    // (a file search that the system does not give back): the process must then end without
    // destroying what that work may still touch.
    bool WorkerEnded() const { return core_.WorkerEnded(); }

private:
    // The window's end calls off a device request under way on the worker.
    struct CallOffDeviceRequests {
        std::shared_ptr<WorkerServices> services;
        void operator()() const noexcept { services->CallOffDeviceRequests(); }
    };

    // Declared in the order of construction: each object's ports come before it.
    HMODULE resources_;
    platform::Win32Window window_;
    platform::Win32MessageBox ownedBoxes_;
    CMessageBoxQueue boxes_;
    platform::Win32TrayIcons tray_;
    platform::Win32Menus menus_;
    platform::Win32Timers timers_;
    platform::Win32ListView listView_;
    Win32LateControls lateControls_;
    CLateListView lateList_{listView_, lateControls_};
    platform::Win32GlobalAtoms atoms_;
    platform::Win32ChangeNotifications notifications_;
    platform::Win32Volumes volumes_;
    platform::Win32WindowClasses windowClasses_;
    platform::Win32Clock clock_;
    std::shared_ptr<WorkerServices> workerServices_;
    platform::Win32Worker worker_;
    // Program starts have a lane of their own: one that hangs on a slow share holds no match.
    platform::Win32Worker starts_;
    std::stop_callback<CallOffDeviceRequests> callOff_;
    platform::Win32TargetWindows targetWindows_;
    std::shared_ptr<platform::Win32ProcessStart> processes_ =
        std::make_shared<platform::Win32ProcessStart>();
    // The starts' own file search, kept as long as a start needs it.
    std::shared_ptr<platform::Win32FileSearch> startFiles_ =
        std::make_shared<platform::Win32FileSearch>();
    CLauncher launcher_;
    CSmartListCtrl chooserRows_{lateList_};
    CAgentCore core_;
    // The boxes of the properties dialog and the about box, owned by the main window.
    platform::Win32MessageBox dialogBoxes_;
    Win32ModalDialogs dialogs_;
    CSteckwartDlg dialog_;
    Win32SteckwartDlg host_;
};

// The exit clean-up of the main window's class: unregisters it if this process registered it.
void UnregisterMainWindowClass(HINSTANCE ownModule);
