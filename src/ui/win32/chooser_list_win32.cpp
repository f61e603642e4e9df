#include "ui/win32/chooser_list_win32.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/late_libraries.h"

using namespace platform;

Win32ChooserList::Win32ChooserList(HINSTANCE ownModule, Win32Window& dialog,
                                   Win32ListView& listView, int id)
    : ownModule_(ownModule), dialog_(dialog), listView_(listView), id_(id), rows_(listView) {}

bool Win32ChooserList::Exists() {
    return dialog_.Handle() != nullptr && ::GetDlgItem(dialog_.Handle(), id_) != nullptr;
}

bool Win32ChooserList::Make() {
    HWND dialog = dialog_.Handle();
    if (dialog == nullptr) {
        return false;
    }
    HWND control = ::GetDlgItem(dialog, id_);
    if (control == nullptr && item_) {
        control = Create(dialog, *item_);
    }
    if (control == nullptr) {
        return false;
    }
    listView_.Attach(control);
    rows_.Attach(control);
    return true;
}

HWND Win32ChooserList::Create(HWND dialog, const DialogTemplateItem& item) {
    win32::late::InitCommonControls(ICC_LISTVIEW_CLASSES);
    // The dialog manager puts each control last in the window's order as it makes them: the
    // item's predecessor in the template is the child at the place before it.
    HWND after = HWND_TOP;
    if (item.index > 0) {
        HWND child = ::GetWindow(dialog, GW_CHILD);
        for (std::size_t place = 1; child != nullptr && place < item.index; ++place) {
            child = ::GetWindow(child, GW_HWNDNEXT);
        }
        after = child != nullptr ? child : HWND_BOTTOM;
    }
    RECT bounds{item.x, item.y, item.x + item.cx, item.y + item.cy};
    ::MapDialogRect(dialog, &bounds);
    const std::wstring className = win32::WString(item.className);
    const std::wstring title = win32::WString(item.title);
    // Created as the dialog manager creates a template's control.
    const ControlStyles styles = CreationStyles(item);
    HWND control = ::CreateWindowExW(
        styles.exStyle, className.c_str(), title.c_str(), styles.style, bounds.left, bounds.top,
        bounds.right - bounds.left, bounds.bottom - bounds.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), ownModule_, nullptr);
    if (control == nullptr) {
        return nullptr;
    }
    if (const LRESULT font = ::SendMessageW(dialog, WM_GETFONT, 0, 0); font != 0) {
        ::SendMessageW(control, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    }
    ::SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (item.helpId != 0) {
        ::SetWindowContextHelpId(control, item.helpId);
    }
    return control;
}
