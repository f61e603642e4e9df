#include "app/AgentSession.h"

CAgentSession::CAgentSession(platform::IModules& modules, platform::IMessageBox& messages,
                             MainWindowRunner runMainWindow, ExitCleanup exitCleanup)
    : texts_(modules, messages),
      languageModule_(modules, messages),
      runMainWindow_(std::move(runMainWindow)),
      exitCleanup_(std::move(exitCleanup)) {}

void CAgentSession::Run(CAppProfile& profile, IStopSignal& stopSignal) {
    if (languageModule_.LoadLanguageModule(profile, texts_) && runMainWindow_) {
        runMainWindow_(stopSignal, texts_);
    }
    languageModule_.Free();
}

void CAgentSession::Exit() {
    if (exitCleanup_) {
        exitCleanup_();
    }
}
