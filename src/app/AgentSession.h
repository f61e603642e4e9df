#pragma once
// The language module of one run of the agent: loaded and checked for the user's selection once
// the start-up decision has taken the agent to run, the source of every dialog, menu, icon and
// text while the main window runs, and freed when the session ends, also when it was loaded but
// rejected and also when the run ends by an exception, so that the resource source never points
// into a module on the way out. The session needs the user's settings, not the application that
// owns them.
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
    CAgentSession(platform::IModules& modules, platform::IMessageBox& messages);
    ~CAgentSession();
    CAgentSession(const CAgentSession&) = delete;
    CAgentSession& operator=(const CAgentSession&) = delete;

    // Loads the module that the profile selects; true when it was accepted and the main window
    // may run. A module that was loaded but rejected is freed at once.
    bool LoadLanguageModule(CAppProfile& profile);

    platform::ITextLoader& Texts() { return texts_; }
    const CLanguageModule& LanguageModule() const { return languageModule_; }

private:
    CModuleTextLoader texts_;
    CLanguageModule languageModule_;
};
