#pragma once
// The agent's text loader: texts by number from the string table of the current resource source
// (the language module once it is loaded). A missing text is reported to the user every time it
// is asked for, and answered with an empty text, so that no caller has to handle a failure.
#include "platform/message_box.h"
#include "platform/modules.h"
#include "platform/text_loader.h"

class CModuleTextLoader final : public platform::ITextLoader {
public:
    CModuleTextLoader(platform::IModules& modules, platform::IMessageBox& messages);

    std::u16string LoadText(std::uint32_t id) override;

private:
    platform::IModules& modules_;
    platform::IMessageBox& messages_;
};
