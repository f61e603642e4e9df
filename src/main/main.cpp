// Entry point of prg517u.exe: installs the system's services behind the ports and hands over to
// the application object.
#include <memory>

#include "app/AppMain.h"
#include "lang/ModuleTextLoader.h"
#include "platform/win32/codepage_win32.h"
#include "platform/win32/kernel_objects_win32.h"
#include "platform/win32/main_window_host_win32.h"
#include "platform/win32/message_box_win32.h"
#include "platform/win32/modules_win32.h"
#include "platform/win32/process_info_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    static const platform::Win32AnsiCodePage ansiCodePage;
    platform::SetAnsiCodePage(&ansiCodePage);

    platform::Win32Registry registry;
    platform::Win32KernelObjects kernelObjects;
    const platform::Win32ProcessInfo process(arguments);
    platform::Win32MessageBox messageBox;
    platform::Win32Modules modules;
    CModuleTextLoader texts(modules, messageBox);
    platform::Win32MainWindowHost mainWindow(instance, modules, registry, texts, messageBox);
    const AgentServices agent{modules, texts, messageBox, mainWindow};
    return RunApplication(
        [&] {
            auto app = std::make_unique<CSteckwartApp>(registry, kernelObjects, process);
            app->SetAgentServices(agent);
            return app;
        },
        messageBox);
}
