// Entry point of prg517u.exe, read top to bottom: the system's services go behind the ports, the
// application object takes the start-up decision, and when that decision is to run the agent,
// its language module is loaded and its main window runs until the agent ends. A run of the agent
// is wired in running_agent.h.
#include <exception>

#include "app/AgentSession.h"
#include "app/AppMain.h"
#include "app/SteckwartApp.h"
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
    try {
        CSteckwartApp app(registry, kernelObjects, process);
        app.InitInstance();
        if (app.LastOutcome() == StartupOutcome::kRunsAgent) {
            // The language module is the source of every dialog, menu, icon and text of the run;
            // the session frees it at its end.
            CAgentSession session(modules, messageBox);
            if (session.LoadLanguageModule(app.Profile())) {
                RunningAgent agent(instance, modules, registry, session.Texts(), app.Context());
                agent.RunModal();
                if (!agent.WorkerEnded()) {
                    // Work on the worker did not end within the window's wait (a file search that
                    // the system holds): the process ends here, with the window's clean-up done,
                    // before anything that work may still touch is destroyed.
                    ::ExitProcess(0);
                }
            }
        }
        // Whatever the start-up decided: the main window's class goes if this process registered
        // it.
        UnregisterMainWindowClass(instance);
        return app.ExitInstance();
    } catch (...) {
        return ReportFatalFailure(std::current_exception(), messageBox, FailureNoticeFor(process));
    }
}
