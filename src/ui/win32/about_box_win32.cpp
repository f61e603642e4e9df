#include "ui/win32/about_box_win32.h"

#include <commctrl.h>

#include "platform/win32/icon_canvas_win32.h"
#include "platform/win32/late_libraries.h"

using namespace platform;

namespace {

constexpr UINT_PTR kSubclassId = 0x4249;  // "BI"

// The button paints its whole face itself; erasing first would only flicker.
LRESULT CALLBACK IconButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR) {
    if (message == WM_ERASEBKGND) {
        return TRUE;
    }
    if (message == WM_NCDESTROY) {
        win32::late::RemoveWindowSubclass(window, IconButtonProc, kSubclassId);
    }
    return win32::late::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void DrawBigIcon(CBigIcon& icon, const DRAWITEMSTRUCT& request, HMODULE resources) {
    RECT client{};
    // If the client area cannot be read, the request's rectangle serves; only width and height are
    // used, so its origin does not matter.
    if (!::GetClientRect(request.hwndItem, &client)) {
        client = request.rcItem;
    }
    Win32IconCanvas canvas(request.hDC, resources);
    icon.DrawItem(canvas, client.right - client.left, client.bottom - client.top);
}

INT_PTR Win32AboutBox::RunModal(HWND owner, HMODULE resources) {
    // Must be set before the dialog runs, because draw requests arrive while RunDialog is still
    // busy.
    resources_ = resources;
    return RunDialog(resources, CAboutBox::kTemplateId, owner);
}

void Win32AboutBox::Cancel() {
    if (dialog_.Handle() != nullptr) {
        dialog_.EndDialog(IDCANCEL);
    }
}

void Win32AboutBox::AttachControls(HWND dialog) {
    dialog_.Attach(dialog);
    if (HWND button = ::GetDlgItem(dialog, CAboutBox::kBigIconId)) {
        win32::late::SetWindowSubclass(button, IconButtonProc, kSubclassId, 0);
    }
}

INT_PTR Win32AboutBox::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Other owner-drawn controls are left to the default handling.
            if (item == nullptr || item->CtlID != static_cast<UINT>(CAboutBox::kBigIconId)) {
                return FALSE;
            }
            DrawBigIcon(logic_.bigIcon, *item, resources_);
            return TRUE;
        }
        case WM_COMMAND:
            // OK, Escape and the close box.
            if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) &&
                HIWORD(wParam) == BN_CLICKED) {
                dialog_.EndDialog(LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            // Dropping the handle makes a later Cancel do nothing.
            dialog_.Attach(nullptr);
            return FALSE;
        default:
            return FALSE;
    }
}
