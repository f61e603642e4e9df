/*
 * Keeps what the main dialog needs from start-up until it is run, and passes it on when
 * RunMainWindow builds the dialog.
 */
#pragma once
// The main window on the system, as start-up runs it.
#include "lang/TextLoader.h"
#include "platform/main_window_host.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/registry.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32MainWindowHost final : public IMainWindowHost {
public:
    Win32MainWindowHost(HINSTANCE ownModule, IModules& modules, IRegistry& registry,
                        ITextLoader& texts, IMessageBox& messageBox)
        : ownModule_(ownModule),
          modules_(modules),
          registry_(registry),
          texts_(texts),
          messageBox_(messageBox) {}

    // The dialog lives only for this call, which returns when its modal run ends.
    void RunMainWindow(IStopSignal& stopSignal) override;
    void UnregisterMainWindowClass() override;

private:
    HINSTANCE ownModule_;
    // Held by reference, so these services must outlive this object.
    IModules& modules_;
    IRegistry& registry_;
    ITextLoader& texts_;
    IMessageBox& messageBox_;
};

}  // namespace platform
