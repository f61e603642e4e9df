#pragma once
// The one way the agent's windows meet the system: every dialog of the agent (the main window,
// the properties dialog, the about box) runs its messages through the procedure of this
// template. It keeps the window's object with the dialog (stored at WM_INITDIALOG), attaches the
// object's controls, and runs each handler inside the handler guard, so that no exception
// unwinds into the system's frames. Every message of the three windows passes DialogProc: a rule
// that all of them share belongs there. One does: a message that carries an address and came
// from another thread is answered without a handler (message_filter_win32.h).
//
// A window derives from DialogHost<Window> and declares DialogHost<Window> a friend; it provides
//   void AttachControls(HWND dialog);   // the dialog and its controls exist, before WM_INITDIALOG
//   INT_PTR OnInitDialog();             // WM_INITDIALOG
//   INT_PTR Dispatch(UINT, WPARAM, LPARAM);  // every later message; FALSE: not handled
// and may hide
//   static std::optional<INT_PTR> AnswerWithoutObject(HWND, UINT, WPARAM, LPARAM);
// for messages that the system sends while it creates the controls, before the object is known.
#include <optional>

#include "platform/message_box.h"
#include "platform/win32/win32.h"
#include "ui/HandlerGuard.h"
#include "ui/win32/message_filter_win32.h"

// What a dialog procedure answers for a message whose handler failed, once the failure has been
// reported: what it would answer without a handler for the message. For WM_INITDIALOG that is
// TRUE (the system sets the focus); for every other message FALSE, so that the system's default
// dialog processing takes the message as if the window had no handler for it. The system's own
// work for a message (closing, focus, painting, clean-up at the window's end) then still happens,
// and a handler that stopped half-way is never reported to the system as having handled it.
// One choice for every window of the agent.
inline INT_PTR AnswerAfterFailedHandler(UINT message) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

template <typename Window>
class DialogHost {
public:
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

protected:
    explicit DialogHost(platform::IMessageBox& messageBox) : messageBox_(messageBox) {}
    ~DialogHost() = default;

    // Runs the dialog of a template resource modally over `owner`: its result, or -1 when the
    // dialog could not be created.
    INT_PTR RunDialog(HINSTANCE module, UINT templateId, HWND owner) {
        return ::DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), owner, DialogProc,
                                 reinterpret_cast<LPARAM>(static_cast<Window*>(this)));
    }
    // The same with a template in memory; the window belongs to `module`.
    INT_PTR RunDialog(HINSTANCE module, const DLGTEMPLATE& dialogTemplate, HWND owner) {
        return ::DialogBoxIndirectParamW(module, &dialogTemplate, owner, DialogProc,
                                         reinterpret_cast<LPARAM>(static_cast<Window*>(this)));
    }

    // No message is answered before the object is known, unless the window says otherwise.
    static std::optional<INT_PTR> AnswerWithoutObject(HWND, UINT, WPARAM, LPARAM) {
        return std::nullopt;
    }

    platform::IMessageBox& Messages() { return messageBox_; }

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (!MayActOnArrivedMessage(dialog, message, wParam, lParam)) {
            // Handled, with nothing done: the default processing would not read the address
            // either.
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        if (std::optional<INT_PTR> answer =
                Window::AnswerWithoutObject(dialog, message, wParam, lParam)) {
            return *answer;
        }
        Window* self = nullptr;
        if (message == WM_INITDIALOG) {
            self = reinterpret_cast<Window*>(lParam);
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            self->AttachControls(dialog);
        } else {
            self = reinterpret_cast<Window*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        }
        if (self == nullptr) {
            return FALSE;  // before WM_INITDIALOG: the default processing
        }
        return RunGuarded(self->messageBox_, AnswerAfterFailedHandler(message), [&] {
            return message == WM_INITDIALOG ? self->OnInitDialog()
                                            : self->Dispatch(message, wParam, lParam);
        });
    }

    platform::IMessageBox& messageBox_;
};
