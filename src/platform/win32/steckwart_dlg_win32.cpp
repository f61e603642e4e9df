/*
 * Runs the main dialog and turns its window messages into calls of dialog_. RunModal creates the
 * dialog with this object as the creation parameter; DialogProc stores that pointer in the window
 * on WM_INITDIALOG, attaches the ports and then passes later messages to Dispatch. Dispatch
 * unpacks the parameters and either returns FALSE for default handling or goes through Answer,
 * which stores the message result. The object must therefore outlive the dialog.
 */
#include "platform/win32/steckwart_dlg_win32.h"

#include <commctrl.h>
#include <dbt.h>

#include <cstddef>
#include <span>

#include "platform/win32/modules_win32.h"
#include "ui/HandlerGuard.h"

namespace platform {

// The resource module is read once here, so the resource source has to be set before construction
// and stay loaded while this object lives. Members are built in the header's order, with dialog_
// last, so the ports handed to it already exist.
Win32SteckwartDlg::Win32SteckwartDlg(HINSTANCE ownModule, IModules& modules, IRegistry& registry,
                                     ITextLoader& texts, IMessageBox& messageBox,
                                     IStopSignal& stopSignal, CAppProfile& profile,
                                     IAutorunSetting& autorun)
    : ownModule_(ownModule),
      resources_(win32::ResourceInstance()),
      messageBox_(messageBox),
      taskbarCreated_(::RegisterWindowMessageW(L"TaskbarCreated")),
      window_(resources_),
      tray_(window_, ownModule),
      menus_(window_, resources_),
      timers_(window_),
      windowClasses_(ownModule, resources_),
      dialogs_(window_, resources_,
               VazezozePropServices{registry, profile, autorun, texts, messageBox}),
      dialog_(SteckwartPorts{window_, tray_, menus_, timers_, listView_, atoms_, notifications_,
                             modules, registry, volumes_, texts, windowClasses_, MainWindowClass(),
                             stopSignal, dialogs_}) {}

INT_PTR Win32SteckwartDlg::RunModal() {
    // The common control classes must be registered before the dialog is created, since a template
    // that names an unknown class makes creation fail.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    // The template comes from the resource module, the window from the program's module, where
    // the main window's class is registered.
    HRSRC found =
        ::FindResourceW(resources_, MAKEINTRESOURCEW(CSteckwartDlg::kTemplateId), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(resources_, found) : nullptr;
    const auto* dialogTemplate =
        loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
    // A missing template gives -1, the same value DialogBoxIndirectParamW returns when it fails,
    // so callers test one value.
    if (dialogTemplate == nullptr) {
        return -1;
    }
    return ::DialogBoxIndirectParamW(ownModule_, dialogTemplate, nullptr, DialogProc,
                                     reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK Win32SteckwartDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32SteckwartDlg*>(lParam);
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
        // The ports must hold their handles before OnInitDialog runs, as the window's logic works
        // through them.
        self->window_.Attach(window);
        self->listView_.Attach(::GetDlgItem(window, CSteckwartDlg::kListControlId));
        return RunGuarded(self->messageBox_, INT_PTR{TRUE},
                          [&] { return INT_PTR{self->dialog_.OnInitDialog()}; });
    }
    auto* self = reinterpret_cast<Win32SteckwartDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is stored
    // yet.
    if (self == nullptr) {
        return FALSE;
    }
    return RunGuarded(self->messageBox_, INT_PTR{TRUE},
                      [&] { return self->Dispatch(message, wParam, lParam); });
}

// A dialog procedure's return value just says whether the message was handled; the real result
// goes into DWLP_MSGRESULT. It is written last, because messages sent in between could overwrite
// it.
INT_PTR Win32SteckwartDlg::Answer(LRESULT result) {
    ::SetWindowLongPtrW(window_.Handle(), DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR Win32SteckwartDlg::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // The number is assigned at run time, so it cannot be a case label. It is 0 when registration
    // failed, and without the second test WM_NULL, also 0, would count as a restarted taskbar.
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        dialog_.OnTaskbarCreated();
        return Answer(0);
    }
    switch (message) {
        // BeginPaint and EndPaint clear the update region; without them the system would keep
        // sending WM_PAINT. OnPaint runs once that is done.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            ::BeginPaint(window_.Handle(), &paint);
            ::EndPaint(window_.Handle(), &paint);
            dialog_.OnPaint();
            return Answer(0);
        }
        case WM_QUERYDRAGICON:
            // One of the messages whose answer a dialog procedure returns directly.
            return static_cast<INT_PTR>(dialog_.OnQueryDragIcon());
        // FALSE leaves commands the logic does not take, such as moving the window, to the system.
        // The low four bits of wParam are used by the system and are still present here.
        case WM_SYSCOMMAND:
            return dialog_.OnSysCommand(static_cast<std::uint32_t>(wParam)) ? Answer(0) : FALSE;
        case WM_COMMAND:
            // Menus (0), accelerators (1) and button clicks (BN_CLICKED, 0).
            if (HIWORD(wParam) <= 1 && dialog_.OnCommand(LOWORD(wParam))) {
                return Answer(0);
            }
            return FALSE;
        case WM_CLOSE:
            dialog_.OnCancel();
            return Answer(0);
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header != nullptr && header->idFrom == CSteckwartDlg::kListControlId &&
                header->code == static_cast<UINT>(NM_DBLCLK)) {
                return Answer(dialog_.OnListDoubleClick());
            }
            return FALSE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // The canvas lives for this one message, as the device context is valid only while it
            // is handled.
            if (wParam != static_cast<WPARAM>(CSteckwartDlg::kListControlId) || item == nullptr) {
                return FALSE;
            }
            Win32RowCanvas canvas(item->hDC);
            dialog_.listCtrl.DrawItem(static_cast<int>(item->itemID), canvas);
            return TRUE;
        }
        case WM_TIMER:
            return dialog_.OnTimer(wParam) ? Answer(0) : FALSE;
        case WM_DEVICECHANGE: {
            std::span<const std::byte> record;
            // Some device events carry no record, and the span then stays empty. Otherwise it
            // covers at least the fixed header: a dbch_size of 4 still gives the 12 bytes of
            // DEV_BROADCAST_HDR.
            if (const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam)) {
                record = std::span(reinterpret_cast<const std::byte*>(header),
                                   std::max<std::size_t>(header->dbch_size, sizeof *header));
            }
            return Answer(
                dialog_.OnDeviceChange(static_cast<std::uint32_t>(wParam), record) ? TRUE : FALSE);
        }
        case CSteckwartDlg::kShellMediaMessage:
            return Answer(dialog_.OnShellMediaChange(wParam, lParam));
        case CSteckwartDlg::kTrayCallbackMessage:
            return Answer(dialog_.OnTrayNotify(lParam));
        case CSteckwartDlg::kTargetAckMessage:
            return Answer(dialog_.OnTargetAck(lParam));
        // The window and its controls still exist at this point, so the logic can still use their
        // handles.
        case WM_DESTROY:
            dialog_.OnDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}

// Builds its own Win32WindowClasses, so it needs no dialog object and can run after that is gone.
void UnregisterMainWindowClass(HINSTANCE ownModule) {
    Win32WindowClasses classes(ownModule, win32::ResourceInstance());
    CSteckwartDlg::UnregisterMainWindowClass(classes);
}

}  // namespace platform
