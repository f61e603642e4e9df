#include "platform/win32/dialog_win32.h"

#include <string>

namespace platform {

void Win32Dialog::EndDialog(std::intptr_t result) {
    ::EndDialog(dialog_, result);
}

void Win32Dialog::SetItemText(int id, std::u16string_view text) {
    // Makes a null-terminated copy, because a string view need not end in a zero and the system
    // call takes no length.
    const std::wstring buffer = win32::WString(text);
    ::SetDlgItemTextW(dialog_, id, buffer.c_str());
}

void Win32Dialog::ShowItem(int id, bool visible) {
    if (HWND item = ::GetDlgItem(dialog_, id)) {
        ::ShowWindow(item, visible ? SW_SHOW : SW_HIDE);
    }
}

bool Win32Dialog::IsItemEnabled(int id) {
    HWND item = ::GetDlgItem(dialog_, id);
    // A control that does not exist counts as disabled.
    return item != nullptr && ::IsWindowEnabled(item);
}

void Win32Dialog::EnableItem(int id, bool enabled) {
    if (HWND item = ::GetDlgItem(dialog_, id)) {
        ::EnableWindow(item, enabled ? TRUE : FALSE);
    }
}

int Win32Dialog::IsButtonChecked(int id) {
    return static_cast<int>(::IsDlgButtonChecked(dialog_, id));
}

void Win32Dialog::CheckButton(int id, int state) {
    ::CheckDlgButton(dialog_, id, static_cast<UINT>(state));
}

void Win32Dialog::SetItemSize(int id, int width, int height) {
    // The position 0, 0 is ignored because of SWP_NOMOVE, so only the size changes.
    if (HWND item = ::GetDlgItem(dialog_, id)) {
        ::SetWindowPos(item, nullptr, 0, 0, width, height,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

int Win32Dialog::SystemMetric(int index) {
    return ::GetSystemMetrics(index);
}

int Win32ComboBox::AddLine(std::u16string_view text) {
    const std::wstring buffer = win32::WString(text);
    const LRESULT line =
        ::SendMessageW(control_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer.c_str()));
    // CB_ERR is -1 and CB_ERRSPACE is -2; both come back as -1.
    return line < 0 ? -1 : static_cast<int>(line);
}

int Win32ComboBox::Count() {
    const LRESULT count = ::SendMessageW(control_, CB_GETCOUNT, 0, 0);
    return count < 0 ? 0 : static_cast<int>(count);
}

int Win32ComboBox::GetSelection() {
    const LRESULT line = ::SendMessageW(control_, CB_GETCURSEL, 0, 0);
    return line < 0 ? -1 : static_cast<int>(line);
}

// A line of -1 clears the selection.
void Win32ComboBox::SetSelection(int line) {
    ::SendMessageW(control_, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

}  // namespace platform
