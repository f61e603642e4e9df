#pragma once
// The language module of one run. It is loaded from the agent's own folder under the file name
// that the user's selection names, checked to belong to this agent and made the source of every
// later resource lookup. A module that was loaded but rejected stays loaded, and stays the
// resource source, until it is freed at the end of the run.
#include <string>

#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/text_loader.h"

class CAppProfile;

class CLanguageModule {
public:
    CLanguageModule(platform::IModules& modules, platform::IMessageBox& messages);

    // Refreshes the language catalogue, then loads and checks the selected module (the one an
    // administrator forces, where a policy names a built-in language); true when a
    // module was loaded and accepted. Each rejection shows one message of its own; a missing
    // text 201 is also reported by `texts` before that.
    bool LoadLanguageModule(CAppProfile& profile, platform::ITextLoader& texts);
    // The text that the module's version export writes; empty without the export.
    std::u16string QueryModuleVersion(platform::ModuleHandle module) const;

    // The loaded module (kNoModule when none was loaded).
    platform::ModuleHandle Handle() const { return languageModule_.Get(); }
    // Releases the module; the program's own file becomes the resource source again.
    void Free() { languageModule_.Reset(); }

private:
    void ShowError(const std::u16string& text);

    platform::IModules& modules_;
    platform::IMessageBox& messages_;
    platform::ModuleRef languageModule_;
};

// A name the module may be loaded under: a plain file name, so that the selection cannot point
// the agent at a library outside its own folder.
bool IsPlainFileName(std::u16string_view name);
