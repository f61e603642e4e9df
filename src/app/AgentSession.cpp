/*
 * Pairs a language module load with its release, on rejection or at destruction.
 */
#include "app/AgentSession.h"

CAgentSession::CAgentSession(platform::IModules& modules, platform::IMessageBox& messages)
    : texts_(modules, messages), languageModule_(modules, messages) {}

CAgentSession::~CAgentSession() {
    languageModule_.Free();
}

bool CAgentSession::LoadLanguageModule(CAppProfile& profile) {
    if (languageModule_.LoadLanguageModule(profile, texts_)) {
        return true;
    }
    // The destructor calls Free again later, so Free must tolerate repeated calls.
    languageModule_.Free();
    return false;
}
