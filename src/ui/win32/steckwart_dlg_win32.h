#pragma once
// The agent's main window on the system: runs the dialog modally from template 102 of the
// resource module, without its controls, which the window makes the first time it needs them
// (a template that does not read cleanly runs as it stands, the controls made with the window). Its
// dialog procedure, behind the message filter that guards every window of the agent, unpacks each
// message into a call: the agent's messages (device and media events, the worker's results, the
// agent's timers, a target's answer, the end of the logon, the window's end) straight to the agent
// core, every other one to the window's logic (CSteckwartDlg). It makes no decision of its own. The
// window's objects are wired in main/.
#include <cstdint>
#include <functional>
#include <optional>

#include "agent/IAgentMessages.h"

#include "platform/message_box.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_win32.h"
#include "ui/SteckwartDlg.h"
#include "ui/win32/dialog_host.h"
#include "ui/win32/late_controls_win32.h"

class Win32SteckwartDlg final : private DialogHost<Win32SteckwartDlg> {
public:
    // `ownModule` is the program's module, where the main window's class is registered; the
    // template comes from `resources`. The window is attached to `window` when the system
    // creates it; `controls` gets the items of the template. Message boxes report handler
    // failures.
    Win32SteckwartDlg(HINSTANCE ownModule, HMODULE resources, CSteckwartDlg& logic,
                      IAgentMessages& agent, platform::Win32Window& window,
                      Win32LateControls& controls, platform::IMessageBox& messageBox);
    Win32SteckwartDlg(const Win32SteckwartDlg&) = delete;
    Win32SteckwartDlg& operator=(const Win32SteckwartDlg&) = delete;

    // Runs the dialog until it ends; -1 when it could not be created. `created` runs once the
    // window exists and the view has set itself up.
    INT_PTR RunModal(std::function<void()> created);

    HWND Handle() const { return window_.Handle(); }

private:
    friend class DialogHost<Win32SteckwartDlg>;
    void AttachControls(HWND dialog);
    INT_PTR OnInitDialog();
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // A message the window handled: its result goes where a dialog procedure puts it.
    INT_PTR Answer(std::optional<std::intptr_t> result);

    HINSTANCE ownModule_;
    HMODULE resources_;
    CSteckwartDlg& dialog_;
    IAgentMessages& agent_;
    std::function<void()> created_;
    platform::Win32Window& window_;
    Win32LateControls& controls_;
    UINT taskbarCreated_;
};
