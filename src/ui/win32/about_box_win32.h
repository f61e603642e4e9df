#pragma once
// The about box on the system: runs template 101 of the resource module modally over an owner.
// The icon button is subclassed so that it paints no background of its own; its owner-draw
// requests reach the big icon's logic.
#include "platform/message_box.h"
#include "platform/win32/dialog_win32.h"
#include "platform/win32/win32.h"
#include "ui/AboutBox.h"
#include "ui/win32/dialog_host.h"

class Win32AboutBox final : private DialogHost<Win32AboutBox> {
public:
    Win32AboutBox(platform::ITextLoader& texts, platform::IMessageBox& messageBox)
        : DialogHost(messageBox), logic_(dialog_, texts) {}
    Win32AboutBox(const Win32AboutBox&) = delete;
    Win32AboutBox& operator=(const Win32AboutBox&) = delete;

    // Runs the box until it is closed: IDOK, IDCANCEL, or -1 when it could not be created.
    INT_PTR RunModal(HWND owner, HMODULE resources);
    // Closes the running box as Escape does.
    void Cancel();
    HWND Handle() const { return dialog_.Handle(); }

private:
    friend class DialogHost<Win32AboutBox>;
    void AttachControls(HWND dialog);
    INT_PTR OnInitDialog() { return logic_.OnInitDialog() ? TRUE : FALSE; }
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    platform::Win32Dialog dialog_;
    CAboutBox logic_;
    HMODULE resources_ = nullptr;
};

// Draws the big icon for an owner-draw request of its button, with icons from `resources`.
void DrawBigIcon(CBigIcon& icon, const DRAWITEMSTRUCT& request, HMODULE resources);
