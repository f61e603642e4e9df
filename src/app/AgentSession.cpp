#include "app/AgentSession.h"

CAgentSession::CAgentSession(platform::IModules& modules, platform::IMessageBox& messages,
                             MainWindowRunner runMainWindow, ExitCleanup exitCleanup)
    : texts_(modules, messages),
      languageModule_(modules, messages),
      runMainWindow_(std::move(runMainWindow)),
      exitCleanup_(std::move(exitCleanup)) {}

void CAgentSession::Run(const AgentContext& context) {
    // Freed also when the run ends by an exception, so that the resource source never points
    // into a module on the way out.
    struct FreeAtEnd {
        CLanguageModule& module;
        ~FreeAtEnd() { module.Free(); }
    } freeAtEnd{languageModule_};
    if (languageModule_.LoadLanguageModule(context.profile, texts_) && runMainWindow_) {
        runMainWindow_(context, texts_);
    }
}

void CAgentSession::Exit() {
    if (exitCleanup_) {
        exitCleanup_();
    }
}
