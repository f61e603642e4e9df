#include "ui/SteckwartDlg.h"

#include <utility>

#include "platform/dialog.h"
#include "platform/scoped_flag.h"

namespace {

// The tooltip field of the notification-area icon holds 127 characters. A cut between the two
// halves of a surrogate pair would leave half a character at the end, so the cut goes before it.
std::u16string CutToTooltip(std::u16string text) {
    std::size_t length = platform::kTrayTipCapacity;
    if (text.size() > length) {
        const char16_t last = text[length - 1];
        if (last >= 0xD800 && last <= 0xDBFF) {
            --length;
        }
        text.resize(length);
    }
    return text;
}

// A width in pixels at 96 DPI, at the given DPI (rounded to the nearest pixel, kept within the
// 16 bits a column width has).
int ScaleForDpi(int pixels, std::uint32_t dpi) {
    const std::uint32_t effective = dpi == 0 ? 96 : dpi;
    const std::uint64_t scaled = (static_cast<std::uint64_t>(pixels) * effective + 48) / 96;
    return static_cast<int>(scaled > 0xFFFF ? 0xFFFF : scaled);
}

}  // namespace

CSteckwartDlg::CSteckwartDlg(SteckwartPorts ports) : ports_(std::move(ports)) {
    appIcon = ports_.window.LoadAppIcon(kIconId);
    ports_.listView.OnMade([this] { OnControlsMade(); });
}

CSteckwartDlg::~CSteckwartDlg() {
    ports_.listView.OnMade(nullptr);
}

void CSteckwartDlg::Show() {
    // The window's controls come with its first show, unless the first rows made them before. A
    // list that cannot be made leaves the window as it is without one: its buttons still work.
    ports_.listView.Make();
    // A module whose box has no text shows none: nothing is decided once through it.
    if (ports_.window.ItemText(kAlwaysBoxId).empty()) {
        ports_.window.ShowItem(kAlwaysBoxId, false);
    }
    ports_.window.Show(platform::sw::kShow);
    if (focusFirstTabStopOnShow_) {
        focusFirstTabStopOnShow_ = false;
        ports_.window.FocusFirstTabStop();
    }
}

void CSteckwartDlg::OnControlsMade() {
    SetupListColumns();
    focusFirstTabStopOnShow_ = true;
}

void CSteckwartDlg::Hide() {
    ports_.window.Show(platform::sw::kHide);
    // The box is a decision about the rows shown this time; the next chooser asks afresh.
    ports_.window.CheckButton(kAlwaysBoxId, platform::bst::kUnchecked);
}

void CSteckwartDlg::BringToFront() {
    ports_.window.SetForeground();
}

bool CSteckwartDlg::IsShown() const {
    return ports_.window.IsVisible();
}

void CSteckwartDlg::Quiet() {
    if (exiting) {
        return;
    }
    exiting = true;
    ports_.dialogs.EndOpenDialogs();
    ports_.boxes.Close();
    ports_.menus.EndOpenMenu();
    RemoveTrayIcon();
}

void CSteckwartDlg::Notify(const std::u16string& title, const std::u16string& text) {
    if (!exiting) {
        ports_.tray.ShowBalloon(kIconId, title, text);
    }
}

void CSteckwartDlg::Close() {
    ports_.window.Post(platform::wm::kClose, 0, 0);
}

bool CSteckwartDlg::OnInitDialog() {
    if (std::unique_ptr<platform::IMenu> systemMenu = ports_.menus.SystemMenu()) {
        // Read straight from the module: a missing text here is no reason for a message.
        const std::u16string aboutText =
            ports_.modules.LoadStringResource(ports_.modules.ResourceModule(), kSystemMenuTextId);
        if (!aboutText.empty()) {
            systemMenu->AppendSeparator();
            systemMenu->AppendItem(kSysCmdAbout, aboutText);
        }
    }
    ports_.window.SetIcon(appIcon, true);
    ports_.window.SetIcon(appIcon, false);
    AddTrayIcon();
    // A template that the host ran as it stands made the controls with the window: the list has
    // its columns now, and the system gives the focus as it does for any dialog.
    ports_.listView.TakeOverIfThere();
    focusFirstTabStopOnShow_ = false;
    return true;
}

std::optional<std::intptr_t> CSteckwartDlg::OnMessage(std::uint32_t message, std::uintptr_t wParam,
                                                      std::intptr_t lParam) {
    switch (message) {
        case platform::wm::kSysCommand:
            return OnSysCommand(static_cast<std::uint32_t>(wParam)) ? std::optional(0)
                                                                    : std::nullopt;
        case platform::wm::kCommand:
            return OnCommand(static_cast<std::uint32_t>(wParam), lParam) ? std::optional(0)
                                                                         : std::nullopt;
        case platform::wm::kClose:
            OnCancel();
            return 0;
        case kOpenTrayMenuMessage:
            OnOpenTrayMenu();
            return 0;
        case kShowBoxMessage:
            ports_.boxes.OnShowMessage();
            return 0;
        case platform::wm::kTimer:
            return OnTimer(wParam) ? std::optional(0) : std::nullopt;
        case kTrayCallbackMessage:
            return OnTrayNotify(wParam, lParam);
        default:
            return std::nullopt;
    }
}

std::optional<std::intptr_t> CSteckwartDlg::OnNotify(std::uintptr_t controlId, std::uint32_t code) {
    if (controlId == static_cast<std::uintptr_t>(kListControlId) && code == platform::nm::kDblClk) {
        OnOK();
        return 0;
    }
    return std::nullopt;
}

bool CSteckwartDlg::OnDrawItem(std::uintptr_t controlId, int row, platform::IRowCanvas& canvas) {
    if (controlId != static_cast<std::uintptr_t>(kListControlId)) {
        return false;
    }
    ports_.list.DrawItem(row, canvas);
    return true;
}

void CSteckwartDlg::OnDpiChanged(std::uint32_t dpi, const platform::Rect& suggested) {
    ports_.window.SetBounds(suggested);
    for (int column = 0; column < 2; ++column) {
        ports_.listView.SetColumnWidth(column, ScaleForDpi(kColumnWidths[column], dpi));
    }
}

void CSteckwartDlg::OnPaint() {
    ports_.agent.OnPainted();
}

bool CSteckwartDlg::OnSysCommand(std::uint32_t command) {
    if ((command & 0xFFF0) == kSysCmdAbout) {
        OnAbout();
        return true;
    }
    return false;
}

bool CSteckwartDlg::OnCommand(std::uint32_t wParam, std::intptr_t lParam) {
    // Menus (code 0) and accelerators (code 1) send no control; a control's notification is a
    // command only when it is a button's click. A list box or combo box tells of a selection
    // change with code 1, which is no command.
    const std::uint32_t code = (wParam >> 16) & 0xFFFF;
    const bool fromControl = lParam != 0;
    if (fromControl ? code != platform::bn::kClicked : code > 1) {
        return false;
    }
    return OnCommandId(wParam & 0xFFFF);
}

bool CSteckwartDlg::OnCommandId(std::uint32_t command) {
    switch (command) {
        case kCmdAbout:
            OnAbout();
            return true;
        case kCmdBringToFront:
            ports_.agent.ShowByUser();
            return true;
        case kCmdSendToBack:
            ports_.agent.HideByUser();
            return true;
        case kCmdExit:
            ports_.agent.Exit();
            return true;
        case kCmdProperties:
            OnProperties();
            return true;
        case kIdOk:
            OnOK();
            return true;
        case kIdCancel:
            OnCancel();
            return true;
        default:
            return false;
    }
}

std::intptr_t CSteckwartDlg::OnTrayNotify(std::uintptr_t wParam, std::intptr_t lParam) {
    // The shell sends this from its own thread and waits for the answer: a menu opened here would
    // run its loop inside the shell's message, and everything the window paints meanwhile would
    // arrive as if another thread had sent it. The menu opens from a step of the window's own.
    // Version 4 puts the icon's identifier in the high word; the event is the low word in both.
    const auto event = static_cast<std::uint32_t>(lParam) & 0xFFFF;
    if (trayMenuOpen_ || exiting) {
        // The menu's own loop delivers the shell's notifications too: one menu at a time. The
        // context-menu notification that ends the click which opened this menu has come, so the
        // next one is the keyboard's again.
        if (event == platform::nin::kContextMenu) {
            rightPressOpenedMenu_ = false;
        }
        return 0;
    }
    if (event == platform::wm::kLButtonDown || event == platform::wm::kRButtonDown) {
        rightPressOpenedMenu_ = event == platform::wm::kRButtonDown;
        OpenTrayMenuLater(ports_.window.CursorPos(), false);
    } else if (event == platform::wm::kLButtonDblClk) {
        ports_.window.Post(platform::wm::kCommand, kCmdBringToFront, 0);
        if (ports_.timers.Set(kForegroundTimerId, kDoubleClickDelayMilliseconds) == 0) {
            ports_.window.SetForeground();
        }
    } else if (event == platform::nin::kKeySelect ||
               (event == platform::nin::kContextMenu && !rightPressOpenedMenu_)) {
        // The keyboard's selection of the icon (Space, Enter, Shift+F10, the menu key) opens the
        // menu at the icon, which the shell names in wParam. The mouse's own NIN_SELECT follows
        // a press that opened the menu already.
        const platform::Point at =
            trayVersion4_ ? platform::Point{static_cast<std::int16_t>(wParam & 0xFFFF),
                                            static_cast<std::int16_t>((wParam >> 16) & 0xFFFF)}
                          : ports_.window.CursorPos();
        OpenTrayMenuLater(at, true);
    } else if (event == platform::nin::kContextMenu) {
        rightPressOpenedMenu_ = false;
    }
    return 0;
}

void CSteckwartDlg::OpenTrayMenuLater(platform::Point at, bool fromKeyboard) {
    pendingTrayMenu_ = PendingTrayMenu{at, fromKeyboard};
    ports_.window.Post(kOpenTrayMenuMessage, 0, 0);
}

void CSteckwartDlg::OnOpenTrayMenu() {
    // A step that nobody asked for (another program may post it) finds no menu waiting.
    if (exiting || trayMenuOpen_ || !pendingTrayMenu_) {
        return;
    }
    const PendingTrayMenu pending = *pendingTrayMenu_;
    pendingTrayMenu_.reset();
    ports_.window.SetForeground();
    if (!ShowTrayMenu(pending.at) && pending.fromKeyboard) {
        // Escape: the keyboard goes back to the icon, where the user was.
        ports_.tray.ReturnFocus(kIconId);
    }
}

bool CSteckwartDlg::ShowTrayMenu(platform::Point at) {
    std::unique_ptr<platform::IMenu> menu = ports_.menus.LoadMenuResource(kTrayMenuId);
    if (!menu) {
        return false;
    }
    std::unique_ptr<platform::IMenu> popup = menu->SubMenu(0);
    if (!popup) {
        return false;
    }
    // The item without a handler goes, and the one after it (its separator) with it; as the
    // last item it stays.
    const int count = popup->ItemCount();
    for (int position = 0; position <= count - 2; ++position) {
        if (popup->ItemId(position) == kCmdWithoutHandler) {
            popup->RemoveAt(position);
            popup->RemoveAt(position);
            break;
        }
    }
    const platform::ScopedFlag open(trayMenuOpen_);
    const std::uint32_t command = popup->Track(
        platform::tpm::kReturnCmd | platform::tpm::kNoNotify | platform::tpm::kRightAlign |
            platform::tpm::kVCenterAlign | platform::tpm::kRightButton,
        at);
    if (command == 0 || exiting) {
        return false;
    }
    ports_.window.Post(platform::wm::kCommand, command, 0);
    return true;
}

void CSteckwartDlg::OnTaskbarCreated() {
    if (!exiting) {
        AddTrayIcon();
    }
}

bool CSteckwartDlg::OnTimer(std::uintptr_t id) {
    if (id == kForegroundTimerId) {
        ports_.timers.Kill(kForegroundTimerId);
        ports_.window.SetForeground();
        return true;
    }
    return false;
}

void CSteckwartDlg::OnAbout() {
    if (!exiting) {
        ports_.dialogs.RunAbout();
    }
}

void CSteckwartDlg::OnProperties() {
    // The dialog saves its own copy through the agent, which takes the saved state over.
    if (!exiting) {
        ports_.dialogs.RunProperties(ports_.agent.Configuration());
    }
}

void CSteckwartDlg::OnOK() {
    // A box without text is hidden and counts as not ticked, whatever its state.
    const bool always = ports_.window.IsButtonChecked(kAlwaysBoxId) == platform::bst::kChecked &&
                        !ports_.window.ItemText(kAlwaysBoxId).empty();
    ports_.agent.LaunchSelected(always);
}

void CSteckwartDlg::OnCancel() {
    // The close that the agent's end posted ends the dialog; before it, the window only hides.
    if (exiting) {
        ports_.window.EndDialog(kIdCancel);
    } else {
        ports_.agent.HideByUser();
    }
}

void CSteckwartDlg::AddTrayIcon() {
    platform::TrayIconData icon;
    icon.id = kIconId;
    icon.flags = platform::nif::kMessage | platform::nif::kIcon | platform::nif::kTip;
    icon.callbackMessage = kTrayCallbackMessage;
    icon.iconResource = kIconId;
    icon.tip = CutToTooltip(ports_.texts.LoadText(kTrayTipTextId));
    ports_.tray.Add(icon);
    // Asked after every addition: the shell forgets the version with the icon.
    trayVersion4_ = ports_.tray.UseVersion4(kIconId);
    if (trayVersion4_) {
        // With version 4 the shell shows the standard tooltip only when asked for it.
        icon.flags |= platform::nif::kShowTip;
        ports_.tray.Modify(icon);
    }
}

void CSteckwartDlg::RemoveTrayIcon() {
    ports_.tray.Delete(kIconId);
}

void CSteckwartDlg::SetupListColumns() {
    const std::uint32_t dpi = ports_.window.Dpi();
    ports_.list.SetColumns(
        {ports_.texts.LoadText(kFirstColumnTitleId), ports_.texts.LoadText(kSecondColumnTitleId)},
        {static_cast<std::uint16_t>(ScaleForDpi(kColumnWidths[0], dpi)),
         static_cast<std::uint16_t>(ScaleForDpi(kColumnWidths[1], dpi))});
}
