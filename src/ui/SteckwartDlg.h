#pragma once
// The agent's main window, the view of the agent core: a dialog that stays hidden almost all the
// time and shows the chooser's rows, the notification-area icon with its menu, the system menu,
// the dialogs and DPI. The core decides when the window is shown or hidden and drives it through
// IAgentView; the user's requests (OK, bring to front, send to back, Exit) go to the core through
// IAgentCore. The messages that are the agent's (the system's events, the worker's results, the
// agent's timers, a target's answer, the end of the logon) never pass here: the window's host
// hands them to the core. This class makes the window's decisions; the system's dialog procedure
// only unpacks messages into calls of its handlers, and it acts through the ports it is given.
//
// Its thread only decodes, decides and shows: it never waits on the agent's own work, so the
// window answers every message at once. Once the core has made it quiet (the agent's end has
// begun), no dialog, menu or box opens any more and those open are closed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "agent/IAgentCore.h"
#include "agent/IAgentView.h"
#include "lang/LanguageResources.h"
#include "launch/WindowSteps.h"
#include "platform/list_view.h"
#include "platform/menu.h"
#include "platform/modules.h"
#include "platform/text_loader.h"
#include "platform/timer.h"
#include "platform/tray.h"
#include "platform/window.h"
#include "ui/LateListView.h"
#include "ui/MessageBoxQueue.h"
#include "ui/ModalDialogs.h"
#include "ui/SmartListCtrl.h"

// What the main window works through.
struct SteckwartPorts {
    platform::IWindow& window;
    platform::ITrayIcons& tray;
    platform::IMenus& menus;
    platform::ITimers& timers;
    CLateListView& listView;       // control 1000, made with the others when first needed
    CSmartListCtrl& list;          // its rows, which the agent fills and the window draws
    platform::IModules& modules;   // the current resource module
    platform::ITextLoader& texts;  // texts by number, reported when missing
    CMessageBoxQueue& boxes;       // the window's failure boxes, one at a time
    IModalDialogs& dialogs;        // properties dialog and about box
    IAgentCore& agent;             // what the window is the view of, and who decides its visibility
};

class CSteckwartDlg final : public IAgentView {
public:
    static constexpr std::uint32_t kTemplateId = IDD_MAIN;
    static constexpr int kListControlId = IDC_CANDIDATE_LIST;
    // "Always use this program for such media", under the rows; a module may lack it.
    static constexpr int kAlwaysBoxId = IDC_ALWAYS;
    static constexpr std::uint32_t kIconId = IDI_PROGRAM;
    static constexpr std::uint32_t kTrayMenuId = IDR_TRAY_MENU;
    static constexpr std::uint32_t kSystemMenuTextId = IDS_MODULE_CHECK;
    static constexpr std::uint32_t kTrayTipTextId = IDS_TRAY_TIP;
    static constexpr std::uint32_t kFirstColumnTitleId = IDS_COLUMN_NAME;
    static constexpr std::uint32_t kSecondColumnTitleId = IDS_COLUMN_OBJECT;

    // Commands.
    static constexpr std::uint32_t kIdOk = 1;
    static constexpr std::uint32_t kIdCancel = 2;
    static constexpr std::uint32_t kCmdProperties = ID_PROPERTIES;
    static constexpr std::uint32_t kCmdAbout = ID_APP_ABOUT;
    static constexpr std::uint32_t kCmdBringToFront = ID_BRING_TO_FRONT;
    static constexpr std::uint32_t kCmdSendToBack = ID_SEND_TO_BACK;
    static constexpr std::uint32_t kCmdExit = ID_APP_EXIT;
    // A menu item that the agent never handles; a language module's menu may carry it.
    static constexpr std::uint32_t kCmdWithoutHandler = 32864;
    static constexpr std::uint32_t kSysCmdAbout = 0x0010;

    // Messages.
    static constexpr std::uint32_t kTrayCallbackMessage = platform::wm::kUser + 1;  // 0x0401
    static constexpr std::uint32_t kShowBoxMessage = steps::kShowBox;
    // The tray menu opens from a step of its own, after the shell's notification has returned.
    static constexpr std::uint32_t kOpenTrayMenuMessage = steps::kOpenTrayMenu;

    // The window comes to the front a moment after a double-click on the icon, once the click's
    // own activation is over.
    static constexpr std::uintptr_t kForegroundTimerId = steps::kForegroundTimer;
    static constexpr std::uint32_t kDoubleClickDelayMilliseconds = 200;
    // Column widths in pixels at 96 DPI; they grow with the monitor's DPI.
    static constexpr std::uint16_t kColumnWidths[2] = {200, 400};

    // Loads the window icon.
    explicit CSteckwartDlg(SteckwartPorts ports);
    ~CSteckwartDlg() override;
    CSteckwartDlg(const CSteckwartDlg&) = delete;
    CSteckwartDlg& operator=(const CSteckwartDlg&) = delete;

    // --- What the core has the view do (IAgentView). ---
    // The first show makes the window's controls, unless the chooser's first rows made them
    // before.
    void Show() override;
    void Hide() override;
    void BringToFront() override;
    bool IsShown() const override;
    void Quiet() override;
    void Close() override;
    void Notify(const std::u16string& title, const std::u16string& text) override;

    // --- Messages, as the dialog procedure unpacks them. ---

    // After the system's dialog initialisation; true: the system sets the focus.
    bool OnInitDialog();
    // Every message of the view that carries no pointer. The result when the window handled it;
    // none when it goes to the default processing.
    std::optional<std::intptr_t> OnMessage(std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam);
    // After the default painting.
    void OnPaint();
    platform::IconHandle OnQueryDragIcon() const { return appIcon; }
    // WM_NOTIFY from a control; the notification result when the window handled it.
    std::optional<std::intptr_t> OnNotify(std::uintptr_t controlId, std::uint32_t code);
    // WM_DRAWITEM: false when the control is not the window's list.
    bool OnDrawItem(std::uintptr_t controlId, int row, platform::IRowCanvas& canvas);
    // WM_DPICHANGED: the new DPI and the bounds the system suggests for it.
    void OnDpiChanged(std::uint32_t dpi, const platform::Rect& suggested);
    // The task bar was created again (after the shell restarted): the icon is added again.
    void OnTaskbarCreated();

    // Whether the core has made the view quiet (the agent's end has begun).
    bool Exiting() const { return exiting; }

private:
    bool OnSysCommand(std::uint32_t command);
    // WM_COMMAND; false when it is none of the window's commands.
    bool OnCommand(std::uint32_t wParam, std::intptr_t lParam);
    bool OnCommandId(std::uint32_t id);
    // The notification-area icon's callback: the event in the low word of lParam (a mouse
    // message, or the keyboard's selection), the icon's place in wParam. Answers 0.
    std::intptr_t OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam);
    // Asks for the icon's menu at a point of the screen, from a step of the window's own.
    void OpenTrayMenuLater(platform::Point at, bool fromKeyboard);
    // That step.
    void OnOpenTrayMenu();
    // Shows the icon's menu at a point of the screen and posts the chosen command; false when
    // the menu could not be shown or nothing was chosen.
    bool ShowTrayMenu(platform::Point at);
    // False: the timer is not the window's and goes to the default processing.
    bool OnTimer(std::uintptr_t id);

    void OnAbout();
    void OnProperties();
    void OnOK();
    void OnCancel();

    void AddTrayIcon();
    void RemoveTrayIcon();
    void SetupListColumns();
    // The window's controls have been made, the chooser's list among them: the list's columns,
    // and the focus once the window shows.
    void OnControlsMade();

    SteckwartPorts ports_;
    platform::IconHandle appIcon = 0;
    bool exiting = false;
    // The controls were made after the dialog manager had found no control to give the focus
    // to; the next show gives it to the first control with a tab stop, as the system would have.
    bool focusFirstTabStopOnShow_ = false;
    // The shell tells of the keyboard's selection of the icon (NOTIFYICON_VERSION_4).
    bool trayVersion4_ = false;
    // A right-button press opened the menu; the context-menu notification that ends that click
    // opens none.
    bool rightPressOpenedMenu_ = false;
    // The icon's menu is open (its loop runs inside the step that opened it).
    bool trayMenuOpen_ = false;
    // The menu asked for, waiting for its step.
    struct PendingTrayMenu {
        platform::Point at;
        bool fromKeyboard = false;
    };
    std::optional<PendingTrayMenu> pendingTrayMenu_;
};
