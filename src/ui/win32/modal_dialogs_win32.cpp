/*
 * Runs the properties dialog and the about box modally as local objects and publishes a pointer to
 * the open one, through which a second request or the agent's end reaches it before RunModal
 * returns. Both runs check boxes_ first and then hold the gate's pass until they return.
 */
#include "ui/win32/modal_dialogs_win32.h"

using namespace platform;

bool Win32ModalDialogs::RunProperties(const CVazezozeData& config) {
    if (boxes_.Closed()) {
        return false;  // the agent's end has begun
    }
    CModalDialogGate::Pass pass = gate_.Enter();
    if (!pass) {
        BringOpenForward();
        return false;
    }
    Win32VazezozeProp dialog(config, ports_);
    openProperties_ = &dialog;
    const INT_PTR result = dialog.RunModal(owner_.Handle(), resources_);
    openProperties_ = nullptr;
    return result == IDOK;
}

void Win32ModalDialogs::RunAbout() {
    if (boxes_.Closed()) {
        return;
    }
    CModalDialogGate::Pass pass = gate_.Enter();
    if (!pass) {
        BringOpenForward();
        return;
    }
    Win32AboutBox box(ports_.texts, ports_.messageBox);
    openAbout_ = &box;
    box.RunModal(owner_.Handle(), resources_);
    openAbout_ = nullptr;
}

void Win32ModalDialogs::EndOpenDialogs() {
    // Closing comes before the cancelling, so a run requested from here on stops at its Closed()
    // check.
    boxes_.Close();
    if (openProperties_ != nullptr) {
        openProperties_->Cancel();
    }
    if (openAbout_ != nullptr) {
        openAbout_->Cancel();
    }
}

void Win32ModalDialogs::BringOpenForward() {
    HWND open = openProperties_ != nullptr ? openProperties_->Handle()
                : openAbout_ != nullptr    ? openAbout_->Handle()
                                           : nullptr;
    if (open != nullptr) {
        ::SetForegroundWindow(open);
    }
}
