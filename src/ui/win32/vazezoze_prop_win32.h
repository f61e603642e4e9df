#pragma once
// The properties dialog on the system: runs template 103 of the resource module modally over an
// owner. Its dialog procedure decodes messages into calls of the dialog's logic (CVazezozeProp)
// and of the check lists' logic, and decides nothing itself.
#include "platform/win32/dialog_win32.h"
#include "platform/win32/win32.h"
#include "ui/VazezozeProp.h"
#include "ui/win32/check_list_win32.h"
#include "ui/win32/dialog_host.h"

// What the dialog needs beyond its controls.
struct Win32VazezozePropPorts {
    IConfigurationSaver& saver;
    CAppProfile& profile;
    IAutorunSetting& autorun;
    platform::ITextLoader& texts;
    platform::IMessageBox& messageBox;
};

class Win32VazezozeProp final : private DialogHost<Win32VazezozeProp> {
public:
    Win32VazezozeProp(const CVazezozeData& config, const Win32VazezozePropPorts& ports);
    Win32VazezozeProp(const Win32VazezozeProp&) = delete;
    Win32VazezozeProp& operator=(const Win32VazezozeProp&) = delete;

    // Runs the dialog until it ends: IDOK, IDCANCEL, or -1 when it could not be created.
    INT_PTR RunModal(HWND owner, HMODULE resources);
    // Ends the running dialog as its Cancel button does.
    void Cancel();
    HWND Handle() const { return dialog_.Handle(); }
    CVazezozeProp& Logic() { return logic_; }

private:
    friend class DialogHost<Win32VazezozeProp>;
    // WM_MEASUREITEM of the check lists: sent while the controls are created, before the dialog
    // knows its object.
    static std::optional<INT_PTR> AnswerWithoutObject(HWND dialog, UINT message, WPARAM wParam,
                                                      LPARAM lParam);
    void AttachControls(HWND dialog);
    INT_PTR OnInitDialog() { return logic_.OnInitDialog() ? TRUE : FALSE; }
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // The list and its logic for a control identifier; null for other controls.
    CCheckListBox* ListLogic(UINT id);
    Win32CheckList* ListControl(UINT id);

    platform::Win32Dialog dialog_;
    Win32CheckList entries_;
    Win32CheckList files_;
    Win32CheckList devices_;
    platform::Win32ComboBox languages_;
    CVazezozeProp logic_;
    CheckListMetrics metrics_;
};
