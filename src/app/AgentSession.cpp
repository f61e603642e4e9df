#include "app/AgentSession.h"

#include "app/SteckwartApp.h"

CAgentSession::CAgentSession(platform::IModules& modules, platform::IMessageBox& messages,
                             MainWindowRunner runMainWindow)
    : texts_(modules, messages),
      languageModule_(modules, messages),
      runMainWindow_(std::move(runMainWindow)) {}

void CAgentSession::Run(CSteckwartApp& app) {
    if (languageModule_.LoadLanguageModule(app.Profile(), texts_) && runMainWindow_) {
        runMainWindow_(app, texts_);
    }
    languageModule_.Free();
}
