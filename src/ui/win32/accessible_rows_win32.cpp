#include "ui/win32/accessible_rows_win32.h"

#include <commctrl.h>

#include <optional>

#include "platform/win32/late_libraries.h"
#include "ui/SmartListCtrl.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x4152;  // "AR"

}  // namespace

void Win32AccessibleRows::Attach(HWND listView) {
    Detach();
    control_ = listView;
    if (control_ != nullptr) {
        platform::win32::late::SetWindowSubclass(control_, SubclassProc, kSubclassId,
                                                 reinterpret_cast<DWORD_PTR>(this));
        accessible_.Attach(control_, *this);
    }
}

void Win32AccessibleRows::Detach() {
    accessible_.Detach();
    if (control_ != nullptr && ::IsWindow(control_)) {
        platform::win32::late::RemoveWindowSubclass(control_, SubclassProc, kSubclassId);
    }
    control_ = nullptr;
}

LRESULT CALLBACK Win32AccessibleRows::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32AccessibleRows*>(data);
    if (message == WM_GETOBJECT && self != nullptr) {
        if (const std::optional<LRESULT> answer = self->accessible_.OnGetObject(wParam, lParam)) {
            return *answer;
        }
    } else if (message == WM_NCDESTROY && self != nullptr) {
        self->Detach();
    }
    return platform::win32::late::DefSubclassProc(window, message, wParam, lParam);
}

platform::AccessibleItem Win32AccessibleRows::Line(int line) {
    return AccessibleRow(view_, line);
}

int Win32AccessibleRows::FocusLine() {
    // Starting at -1 includes row 0 in the search; the answer is -1 when no row has the focus.
    return static_cast<int>(::SendMessageW(control_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                           MAKELPARAM(LVNI_FOCUSED, 0)));
}

int Win32AccessibleRows::SelectedLine() {
    return static_cast<int>(::SendMessageW(control_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                           MAKELPARAM(LVNI_SELECTED, 0)));
}

bool Win32AccessibleRows::LineRect(int line, RECT& client) {
    // The message reads from left which part of the row is wanted, then overwrites the whole
    // rectangle.
    client.left = LVIR_BOUNDS;
    return line >= 0 && ::SendMessageW(control_, LVM_GETITEMRECT, static_cast<WPARAM>(line),
                                       reinterpret_cast<LPARAM>(&client)) != FALSE;
}

int Win32AccessibleRows::LineAt(POINT client) {
    LVHITTESTINFO hit{};
    hit.pt = client;
    return static_cast<int>(
        ::SendMessageW(control_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void Win32AccessibleRows::SelectLine(int line) {
    // To a list view, index -1 means every item, so it must not reach SetItemState.
    if (line < 0 || line >= view_.GetItemCount()) {
        return;
    }
    // The list view tells the window itself, as after a click.
    view_.SetItemState(line, platform::lvis::kSelected | platform::lvis::kFocused,
                       platform::lvis::kSelected | platform::lvis::kFocused);
}
