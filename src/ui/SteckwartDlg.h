#pragma once
// The agent's main window: a dialog that stays hidden almost all the time, the notification-area
// icon with its menu, the stop-signal poll and the hub that every event reaches. This class
// makes the window's decisions; the system's dialog procedure only decodes messages into calls
// of its handlers, and it acts through the ports it is given.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/StopSignal.h"
#include "config/VazezozeData.h"
#include "config/VazezozeDataArray.h"
#include "detect/DriveScanner.h"
#include "lang/TextLoader.h"
#include "platform/atoms.h"
#include "platform/change_notify.h"
#include "platform/list_view.h"
#include "platform/menu.h"
#include "platform/modal_dialogs.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/timer.h"
#include "platform/tray.h"
#include "platform/volumes.h"
#include "platform/window.h"
#include "platform/window_class.h"
#include "ui/MainWindowClass.h"
#include "ui/SmartListCtrl.h"

// What the main window works through.
struct SteckwartPorts {
    platform::IWindow& window;
    platform::ITrayIcons& tray;
    platform::IMenus& menus;
    platform::ITimers& timers;
    platform::IListView& listView;  // control 1000
    platform::IGlobalAtoms& atoms;
    platform::IChangeNotifications& notifications;
    platform::IModules& modules;    // the current resource module
    platform::IRegistry& registry;  // the launcher entries
    platform::IVolumes& volumes;    // the drive scans
    ITextLoader& texts;             // texts by number, reported when missing
    platform::IWindowClasses& windowClasses;
    CMainWindowClass& windowClass;  // the process's registration state
    IStopSignal& stopSignal;
    platform::IModalDialogs& dialogs;  // properties dialog and about box
};

class CSteckwartDlg {
public:
    static constexpr std::uint32_t kTemplateId = 102;
    static constexpr int kListControlId = 1000;
    static constexpr std::uint32_t kIconId = 100;
    static constexpr std::uint32_t kTrayMenuId = 203;
    static constexpr std::uint32_t kSystemMenuTextId = 201;
    static constexpr std::uint32_t kTrayTipTextId = 10023;
    static constexpr std::uint32_t kFirstColumnTitleId = 10017;
    static constexpr std::uint32_t kSecondColumnTitleId = 10018;

    // Commands.
    static constexpr std::uint32_t kIdOk = 1;
    static constexpr std::uint32_t kIdCancel = 2;
    static constexpr std::uint32_t kCmdProperties = 1007;
    static constexpr std::uint32_t kCmdAbout = 57664;
    static constexpr std::uint32_t kCmdBringToFront = 32820;
    static constexpr std::uint32_t kCmdSendToBack = 32771;
    static constexpr std::uint32_t kCmdExit = 32870;
    // A menu item that the agent never handles; a language module's menu may carry it.
    static constexpr std::uint32_t kCmdWithoutHandler = 32864;
    static constexpr std::uint32_t kSysCmdAbout = 0x0010;

    // Messages.
    static constexpr std::uint32_t kTrayCallbackMessage = platform::wm::kUser + 1;  // 0x0401
    static constexpr std::uint32_t kTargetAckMessage = platform::wm::kUser + 2;     // 0x0402
    static constexpr std::uint32_t kShellMediaMessage = platform::wm::kUser + 88;   // 0x0458

    static constexpr std::uintptr_t kPollTimerId = 99;
    static constexpr std::uint32_t kPollMilliseconds = 1500;
    static constexpr std::uint32_t kDoubleClickDelayMilliseconds = 200;

    // Loads the window icon and registers the window class once per process.
    explicit CSteckwartDlg(SteckwartPorts ports);
    CSteckwartDlg(const CSteckwartDlg&) = delete;
    CSteckwartDlg& operator=(const CSteckwartDlg&) = delete;

    static bool RegisterMainWindowClass(platform::IWindowClasses& classes,
                                        CMainWindowClass& state = MainWindowClass());
    static void UnregisterMainWindowClass(platform::IWindowClasses& classes,
                                          CMainWindowClass& state = MainWindowClass());

    // --- Handlers, called by the dialog procedure. ---

    // After the system's dialog initialisation; true: the system sets the focus.
    bool OnInitDialog();
    // After the default painting.
    void OnPaint();
    platform::IconHandle OnQueryDragIcon() const { return appIcon; }
    // False: the command goes to the default processing.
    bool OnSysCommand(std::uint32_t command);
    // WM_COMMAND from a menu, an accelerator or a button; false when it is none of the window's.
    bool OnCommand(std::uint32_t command);
    // The notification-area icon's callback; lParam is the mouse message. Answers 0.
    std::intptr_t OnTrayNotify(std::intptr_t lParam);
    // The task bar was created again (after the shell restarted): the icon is added again.
    void OnTaskbarCreated();
    // False: the timer is not the window's and goes to the default processing.
    bool OnTimer(std::uintptr_t id);
    // Double-click on a row of the list; answers the notification result.
    std::intptr_t OnListDoubleClick();
    void OnDestroy();

    void OnAbout();
    void OnBringToFront();
    void OnSendToBack();
    void OnExit();
    void OnProperties();
    void OnOK();
    void OnCancel();

    // Device and shell notifications and the target's acknowledgement; the matching and the
    // hand-off to the target attach here.
    bool OnDeviceChange(std::uint32_t event, std::span<const std::byte> record);
    std::intptr_t OnShellMediaChange(std::uintptr_t items, std::intptr_t event);
    std::intptr_t OnTargetAck(std::intptr_t lParam);

    void AddTrayIcon();
    void RemoveTrayIcon();
    void SetupListColumns();

    // --- State ---
    CSmartListCtrl listCtrl;
    platform::IconHandle appIcon = 0;
    platform::DeviceNotifyHandle deviceNotifyHandle = 0;
    bool hideOnFirstPaint = true;
    bool shownByUser = false;
    bool exiting = false;
    CVazezozeData config;
    CVazezozeDataArray candidates;
    platform::Atom pendingAtom = 0;
    std::uintptr_t timerId = 0;
    // The mount paths of the previous scan and the newest path a scan found new.
    CDriveScanner drives;
    std::uint32_t shellNotifyId = 0;

private:
    SteckwartPorts ports_;
};
