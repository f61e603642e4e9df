#include "ui/win32/late_controls_win32.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/late_libraries.h"

using namespace platform;

Win32LateControls::Win32LateControls(HINSTANCE ownModule, Win32Window& dialog,
                                     Win32ListView& listView, int listId)
    : ownModule_(ownModule),
      dialog_(dialog),
      listView_(listView),
      listId_(listId),
      rows_(listView) {}

bool Win32LateControls::Exists() {
    return dialog_.Handle() != nullptr && ::GetDlgItem(dialog_.Handle(), listId_) != nullptr;
}

bool Win32LateControls::Make() {
    HWND dialog = dialog_.Handle();
    if (dialog == nullptr) {
        return false;
    }
    if (items_) {
        // Once: a control that could not be made is not tried again, nor are the others made
        // twice.
        const std::vector<DialogTemplateItem> items = std::move(*items_);
        items_.reset();
        CreateAll(dialog, items);
    }
    HWND list = ::GetDlgItem(dialog, listId_);
    if (list == nullptr) {
        return false;
    }
    listView_.Attach(list);
    rows_.Attach(list);
    return true;
}

void Win32LateControls::CreateAll(HWND dialog, const std::vector<DialogTemplateItem>& items) {
    win32::late::InitCommonControls(ICC_LISTVIEW_CLASSES);
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    // A control that cannot be made is left out; the window works with the others, as a
    // dialog made with DS_NOFAILCREATE does.
    HWND defaultButton = nullptr;
    for (const DialogTemplateItem& item : items) {
        HWND control = Create(dialog, item, font);
        if (control != nullptr && defaultButton == nullptr &&
            (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0) {
            defaultButton = control;
        }
    }
    // The dialog manager remembers the first default push button of the template as the
    // dialog's default: Enter presses it.
    if (defaultButton != nullptr) {
        ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(defaultButton)), 0);
    }
}

HWND Win32LateControls::Create(HWND dialog, const DialogTemplateItem& item, HFONT font) {
    // Place and size are mapped each on its own, as the dialog manager maps them (the corners
    // mapped would round the far edge differently).
    RECT mapped{item.x, item.y, item.cx, item.cy};
    ::MapDialogRect(dialog, &mapped);
    const RECT bounds{mapped.left, mapped.top, mapped.left + mapped.right,
                      mapped.top + mapped.bottom};
    const std::wstring className = win32::WString(item.className);
    const std::wstring title = win32::WString(item.title);
    const ControlStyles styles = CreationStyles(item);
    HWND control = ::CreateWindowExW(
        styles.exStyle, className.c_str(), title.c_str(), styles.style, bounds.left, bounds.top,
        bounds.right - bounds.left, bounds.bottom - bounds.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), ownModule_, nullptr);
    if (control == nullptr) {
        return nullptr;
    }
    if (font != nullptr) {
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    // Each control goes last in the window's order, as the dialog manager puts them.
    ::SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (item.helpId != 0) {
        ::SetWindowContextHelpId(control, item.helpId);
    }
    return control;
}
