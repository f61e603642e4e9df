#include "ui/SteckwartDlg.h"

#include <utility>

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

}  // namespace

CSteckwartDlg::CSteckwartDlg(SteckwartPorts ports)
    : listCtrl(ports.listView),
      config(ports.registry),
      drives(ports.volumes),
      ports_(std::move(ports)) {
    appIcon = ports_.window.LoadAppIcon(kIconId);
    RegisterMainWindowClass(ports_.windowClasses, ports_.windowClass);
}

bool CSteckwartDlg::RegisterMainWindowClass(platform::IWindowClasses& classes,
                                            CMainWindowClass& state) {
    return state.Register(classes);
}

void CSteckwartDlg::UnregisterMainWindowClass(platform::IWindowClasses& classes,
                                              CMainWindowClass& state) {
    state.Unregister(classes);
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
    config.Load();
    SetupListColumns();
    // Records the media present at start; none of them is matched or launched.
    drives.ScanDrives();
    timerId = ports_.timers.Set(kPollTimerId, kPollMilliseconds);
    return true;
}

void CSteckwartDlg::OnPaint() {
    if (hideOnFirstPaint) {
        hideOnFirstPaint = false;
        ports_.window.Show(platform::sw::kHide);
    }
}

bool CSteckwartDlg::OnSysCommand(std::uint32_t command) {
    if ((command & 0xFFF0) == kSysCmdAbout) {
        OnAbout();
        return true;
    }
    return false;
}

bool CSteckwartDlg::OnCommand(std::uint32_t command) {
    switch (command) {
        case kCmdAbout:
            OnAbout();
            return true;
        case kCmdBringToFront:
            OnBringToFront();
            return true;
        case kCmdSendToBack:
            OnSendToBack();
            return true;
        case kCmdExit:
            OnExit();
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

std::intptr_t CSteckwartDlg::OnTrayNotify(std::intptr_t lParam) {
    const auto mouseMessage = static_cast<std::uint32_t>(lParam);
    if (mouseMessage == platform::wm::kLButtonDown || mouseMessage == platform::wm::kRButtonDown) {
        ports_.window.SetForeground();
        const platform::Point cursor = ports_.window.CursorPos();
        std::unique_ptr<platform::IMenu> menu = ports_.menus.LoadMenuResource(kTrayMenuId);
        if (!menu) {
            return 0;
        }
        std::unique_ptr<platform::IMenu> popup = menu->SubMenu(0);
        if (!popup) {
            return 0;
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
        const std::uint32_t command = popup->Track(
            platform::tpm::kReturnCmd | platform::tpm::kNoNotify | platform::tpm::kRightAlign |
                platform::tpm::kVCenterAlign | platform::tpm::kRightButton,
            cursor);
        if (command != 0) {
            ports_.window.Post(platform::wm::kCommand, command, 0);
        }
    } else if (mouseMessage == platform::wm::kLButtonDblClk) {
        ports_.window.Post(platform::wm::kCommand, kCmdBringToFront, 0);
        ports_.timers.Sleep(kDoubleClickDelayMilliseconds);
        ports_.window.SetForeground();
    }
    return 0;
}

void CSteckwartDlg::OnTaskbarCreated() {
    if (!exiting) {
        AddTrayIcon();
    }
}

bool CSteckwartDlg::OnTimer(std::uintptr_t id) {
    if (id != kPollTimerId) {
        return false;
    }
    ports_.timers.Kill(timerId);
    if (ports_.stopSignal.IsStopSignalled()) {
        OnExit();
    } else {
        timerId = ports_.timers.Set(kPollTimerId, kPollMilliseconds);
    }
    return true;
}

std::intptr_t CSteckwartDlg::OnListDoubleClick() {
    OnOK();
    return 0;
}

void CSteckwartDlg::OnDestroy() {
    if (pendingAtom != 0) {
        ports_.atoms.Delete(pendingAtom);
        pendingAtom = 0;
    }
    if (ports_.notifications.SystemVersion() > 0x04FF && deviceNotifyHandle != 0) {
        ports_.notifications.UnregisterDeviceNotification(deviceNotifyHandle);
        deviceNotifyHandle = 0;
    }
    if (shellNotifyId != 0) {
        ports_.notifications.DeregisterShellNotification(shellNotifyId);
        shellNotifyId = 0;
    }
}

void CSteckwartDlg::OnAbout() {
    ports_.dialogs.RunAbout();
}

void CSteckwartDlg::OnBringToFront() {
    if (ports_.window.IsVisible()) {
        ports_.window.SetForeground();
    } else {
        shownByUser = true;
        ports_.window.Show(platform::sw::kShow);
    }
}

void CSteckwartDlg::OnSendToBack() {
    shownByUser = false;
    ports_.window.Show(platform::sw::kHide);
}

void CSteckwartDlg::OnExit() {
    exiting = true;
    // An open dialog would hold the window's end back until the user closes it.
    ports_.dialogs.EndOpenDialogs();
    RemoveTrayIcon();
    ports_.window.Post(platform::wm::kClose, 0, 0);
}

void CSteckwartDlg::OnProperties() {
    // The dialog saved its own copy: the window takes the saved state over.
    if (ports_.dialogs.RunProperties(config)) {
        config.Load();
    }
}

void CSteckwartDlg::OnOK() {
    // The launch of the selected candidate attaches here.
}

void CSteckwartDlg::OnCancel() {
    if (exiting) {
        ports_.window.EndDialog(kIdCancel);
    } else {
        shownByUser = false;
        ports_.window.Show(platform::sw::kHide);
    }
}

bool CSteckwartDlg::OnDeviceChange(std::uint32_t, std::span<const std::byte>) {
    return true;
}

std::intptr_t CSteckwartDlg::OnShellMediaChange(std::uintptr_t, std::intptr_t) {
    return 0;
}

std::intptr_t CSteckwartDlg::OnTargetAck(std::intptr_t) {
    return 0;
}

void CSteckwartDlg::AddTrayIcon() {
    platform::TrayIconData icon;
    icon.id = kIconId;
    icon.flags = platform::nif::kMessage | platform::nif::kIcon | platform::nif::kTip;
    icon.callbackMessage = kTrayCallbackMessage;
    icon.iconResource = kIconId;
    icon.tip = CutToTooltip(ports_.texts.LoadText(kTrayTipTextId));
    ports_.tray.Add(icon);
}

void CSteckwartDlg::RemoveTrayIcon() {
    ports_.tray.Delete(kIconId);
}

void CSteckwartDlg::SetupListColumns() {
    listCtrl.SetColumns(
        {ports_.texts.LoadText(kFirstColumnTitleId), ports_.texts.LoadText(kSecondColumnTitleId)},
        {200, 400});
}
