// Entry point of prg517u.exe: installs the system's services behind the ports and hands over to
// the application object. A run of the agent is wired in running_agent.h.
#include <memory>

#include "app/AgentSession.h"
#include "app/AppMain.h"
#include "main/running_agent.h"
#include "platform/win32/codepage_win32.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/kernel_objects_win32.h"
#include "platform/win32/message_box_win32.h"
#include "platform/win32/modules_win32.h"
#include "platform/win32/process_info_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    // Before anything is loaded: no DLL of ours may come from the current folder or the PATH.
    platform::win32::RestrictDllSearch();
    static const platform::Win32AnsiCodePage ansiCodePage;
    platform::SetAnsiCodePage(&ansiCodePage);

    platform::Win32Registry registry;
    platform::Win32KernelObjects kernelObjects;
    const platform::Win32ProcessInfo process(arguments);
    platform::Win32MessageBox messageBox;
    platform::Win32Modules modules;
    CAgentSession session(
        modules, messageBox,
        [&](const AgentContext& context, platform::ITextLoader& texts) {
            // Built once the language module is the resource source: template, menu, icon and
            // texts come from it.
            RunningAgent agent(instance, modules, registry, texts, context);
            agent.RunModal();
            if (!agent.WorkerEnded()) {
                // Work on the worker did not end within the window's wait (a file search that
                // the system holds): the process ends here, with the window's clean-up done,
                // before anything that work may still touch is destroyed.
                ::ExitProcess(0);
            }
        },
        [&] { UnregisterMainWindowClass(instance); });
    return RunApplication(
        [&] { return std::make_unique<CSteckwartApp>(registry, kernelObjects, process, &session); },
        messageBox);
}
