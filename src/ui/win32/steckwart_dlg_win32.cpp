#include "ui/win32/steckwart_dlg_win32.h"

#include <commctrl.h>
#include <dbt.h>

#include <cstddef>
#include <span>

#include "lang/DialogTemplate.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/late_libraries.h"
#include "platform/win32/row_canvas_win32.h"
#include "ui/win32/message_filter_win32.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

using namespace platform;

Win32SteckwartDlg::Win32SteckwartDlg(HINSTANCE ownModule, HMODULE resources, CSteckwartDlg& logic,
                                     IAgentMessages& agent, Win32Window& window,
                                     Win32LateControls& controls, IMessageBox& messageBox)
    : DialogHost(messageBox),
      ownModule_(ownModule),
      resources_(resources),
      dialog_(logic),
      agent_(agent),
      window_(window),
      controls_(controls),
      taskbarCreated_(::RegisterWindowMessageW(L"TaskbarCreated")) {}

INT_PTR Win32SteckwartDlg::RunModal(std::function<void()> created) {
    created_ = std::move(created);
    // The template comes from the resource module, the window from the program's module, where
    // the main window's class is registered.
    HRSRC found =
        ::FindResourceW(resources_, MAKEINTRESOURCEW(CSteckwartDlg::kTemplateId), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(resources_, found) : nullptr;
    const auto* resource =
        loaded ? static_cast<const std::uint8_t*>(::LockResource(loaded)) : nullptr;
    if (resource == nullptr) {
        return -1;
    }
    std::optional<DialogWithoutItems> withoutControls =
        TakeItemsOut(std::span(resource, ::SizeofResource(resources_, found)),
                     static_cast<std::uint32_t>(CSteckwartDlg::kListControlId));
    if (withoutControls) {
        controls_.Keep(std::move(withoutControls->items));
    } else {
        // The dialog manager makes the controls with the window, the list from the common
        // controls.
        win32::late::InitCommonControls(ICC_LISTVIEW_CLASSES);
    }
    const auto* dialogTemplate = reinterpret_cast<const DLGTEMPLATE*>(
        withoutControls ? withoutControls->copy.data() : resource);
    // For the whole run: every loop that takes the thread's messages from now on (the dialog's,
    // those of message boxes, menus and the other dialogs) passes the filter.
    const ThreadMessageFilter filter;
    // The lists of this window and of its dialogs serve their own accessibility objects, which
    // reach clients in other processes only from a thread in a COM apartment; the thread joins
    // one when the first client asks.
    const win32::LazyComApartment apartment;
    return RunDialog(ownModule_, *dialogTemplate, nullptr);
}

void Win32SteckwartDlg::AttachControls(HWND dialog) {
    // The controls are the view's to make, or the list to take over.
    window_.Attach(dialog);
}

INT_PTR Win32SteckwartDlg::OnInitDialog() {
    const bool focus = dialog_.OnInitDialog();
    if (created_) {
        created_();
    }
    return focus ? TRUE : FALSE;
}

INT_PTR Win32SteckwartDlg::Answer(std::optional<std::intptr_t> result) {
    if (!result) {
        return FALSE;
    }
    ::SetWindowLongPtrW(window_.Handle(), DWLP_MSGRESULT, *result);
    return TRUE;
}

INT_PTR Win32SteckwartDlg::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        dialog_.OnTaskbarCreated();
        return Answer(0);
    }
    switch (message) {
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
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            return header != nullptr ? Answer(dialog_.OnNotify(header->idFrom, header->code))
                                     : FALSE;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item == nullptr) {
                return FALSE;
            }
            Win32RowCanvas canvas(item->hDC);
            return dialog_.OnDrawItem(wParam, static_cast<int>(item->itemID), canvas) ? TRUE
                                                                                      : FALSE;
        }
        // The agent's messages.
        case WM_DEVICECHANGE:
            return Answer(agent_.OnDeviceChange(static_cast<std::uint32_t>(wParam),
                                                reinterpret_cast<const void*>(lParam))
                              ? TRUE
                              : FALSE);
        case IAgentMessages::kShellMediaMessage:
            // Handle and process of the shell's notification, unread until the shell locks them.
            return Answer(agent_.OnShellMediaChange(wParam, lParam));
        case IAgentMessages::kWorkerDoneMessage:
            agent_.OnWorkerDone();
            return Answer(0);
        case IAgentMessages::kTargetAckMessage:
            agent_.OnTargetAck(lParam);
            return Answer(0);
        case WM_TIMER:
            if (agent_.OnTimer(wParam)) {
                return Answer(0);
            }
            return Answer(dialog_.OnMessage(message, wParam, lParam));
        case WM_QUERYENDSESSION:
            return Answer(agent_.OnQueryEndSession() ? TRUE : FALSE);
        case WM_ENDSESSION:
            agent_.OnEndSession(wParam != 0);
            return Answer(0);
        case WM_DESTROY:
            agent_.OnWindowDestroyed();
            return FALSE;  // the dialog's own clean-up follows
        // The view's messages.
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            if (suggested == nullptr) {
                return FALSE;
            }
            dialog_.OnDpiChanged(HIWORD(wParam), Rect{suggested->left, suggested->top,
                                                      suggested->right, suggested->bottom});
            return Answer(0);
        }
        default:
            return Answer(dialog_.OnMessage(message, wParam, lParam));
    }
}
