#pragma once
// The run of the agent once the start-up decision has taken it: load and check the language
// module, run the main window until it closes, free the module. The language module stays the
// source of every dialog, menu, icon and text for the whole run. The session needs the user's
// settings and the stop signal, not the application that owns them.
#include <functional>

#include "combib/mcl/StopSignal.h"
#include "lang/LanguageModule.h"
#include "lang/ModuleTextLoader.h"
#include "platform/message_box.h"
#include "platform/modules.h"
#include "profile/AppProfile.h"
#include "profile/AutorunSetting.h"

// What the running agent needs of the application that owns it: the user's settings, the
// automatic-start switch (the properties dialog changes it) and the stop signal (the window's
// timer polls it).
struct AgentContext {
    CAppProfile& profile;
    IAutorunSetting& autorun;
    IStopSignal& stopSignal;
};

class CAgentSession {
public:
    // Runs the main window modally until it closes; the texts come from the loaded module.
    using MainWindowRunner =
        std::function<void(const AgentContext& context, platform::ITextLoader& texts)>;
    // The main window's clean-up at the program's exit: its class is unregistered if this
    // process registered it.
    using ExitCleanup = std::function<void()>;

    CAgentSession(platform::IModules& modules, platform::IMessageBox& messages,
                  MainWindowRunner runMainWindow = {}, ExitCleanup exitCleanup = {});

    // Loads the module that the context's profile selects; when it is accepted, runs the main
    // window. The module is freed in every case, also when it was loaded but rejected.
    void Run(const AgentContext& context);
    // The program's exit, whatever the start-up decided.
    void Exit();

    platform::ITextLoader& Texts() { return texts_; }
    const CLanguageModule& LanguageModule() const { return languageModule_; }

private:
    CModuleTextLoader texts_;
    CLanguageModule languageModule_;
    MainWindowRunner runMainWindow_;
    ExitCleanup exitCleanup_;
};
