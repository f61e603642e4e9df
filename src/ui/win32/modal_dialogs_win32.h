#pragma once
// The main window's dialogs on the system: the properties dialog and the about box from the
// language module's templates, run modally with the main window as owner, one at a time.
#include "platform/win32/window_win32.h"
#include "ui/DialogBoxes.h"
#include "ui/ModalDialogGate.h"
#include "ui/ModalDialogs.h"
#include "ui/win32/about_box_win32.h"
#include "ui/win32/vazezoze_prop_win32.h"

class Win32ModalDialogs final : public IModalDialogs {
public:
    // The owner's handle is read when a dialog opens; templates and icons come from `resources`.
    // The dialogs' boxes go through `ports.messageBox`.
    Win32ModalDialogs(const platform::Win32Window& owner, HMODULE resources,
                      const Win32VazezozePropPorts& ports)
        : owner_(owner),
          resources_(resources),
          boxes_(ports.messageBox),
          ports_{ports.saver, ports.profile, ports.autorun, ports.texts, boxes_} {}

    bool RunProperties(const CVazezozeData& config) override;
    void RunAbout() override;
    void EndOpenDialogs() override;

private:
    // A second request while a dialog is open brings that one forward instead.
    void BringOpenForward();

    const platform::Win32Window& owner_;
    HMODULE resources_;
    CDialogBoxes boxes_;
    Win32VazezozePropPorts ports_;
    CModalDialogGate gate_;
    Win32VazezozeProp* openProperties_ = nullptr;
    Win32AboutBox* openAbout_ = nullptr;
};
