#include "platform/win32/main_window_host_win32.h"

#include "platform/win32/steckwart_dlg_win32.h"

namespace platform {

void Win32MainWindowHost::RunMainWindow(IStopSignal& stopSignal) {
    // Constructed after the language module became the resource source, so that template, menu,
    // icon and texts come from it.
    Win32SteckwartDlg dialog(ownModule_, modules_, registry_, texts_, messageBox_, stopSignal);
    dialog.RunModal();
}

void Win32MainWindowHost::UnregisterMainWindowClass() {
    platform::UnregisterMainWindowClass(ownModule_);
}

}  // namespace platform
