#include "app/AgentSession.h"

#include "app/SteckwartApp.h"

CAgentSession::CAgentSession(platform::IModules& modules, platform::IMessageBox& messages,
                             MainWindowRunner runMainWindow, ExitCleanup exitCleanup)
    : texts_(modules, messages),
      languageModule_(modules, messages),
      runMainWindow_(std::move(runMainWindow)),
      exitCleanup_(std::move(exitCleanup)) {}

void CAgentSession::Run(CSteckwartApp& app) {
    if (languageModule_.LoadLanguageModule(app.Profile(), texts_) && runMainWindow_) {
        runMainWindow_(app, texts_);
    }
    languageModule_.Free();
}

void CAgentSession::Exit() {
    if (exitCleanup_) {
        exitCleanup_();
    }
}
