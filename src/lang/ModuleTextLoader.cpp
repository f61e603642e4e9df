/*
 * Reads a text from whichever module is the resource source at the time of the call, and shows a
 * message with the number when nothing comes back.
 */
#include "lang/ModuleTextLoader.h"

#include <string>

#include "lang/Product.h"

CModuleTextLoader::CModuleTextLoader(platform::IModules& modules, platform::IMessageBox& messages)
    : modules_(modules), messages_(messages) {}

std::u16string CModuleTextLoader::LoadText(std::uint32_t id) {
    std::u16string text = modules_.LoadStringResource(modules_.ResourceModule(), id);
    // An entry that exists but is empty counts as missing too.
    if (text.empty()) {
        const std::string number = std::to_string(id);
        messages_.Show(u"Unable to load string from stringtable!\nId: " +
                           std::u16string(number.begin(), number.end()),
                       product::kTitle, platform::mbstyle::kOk | platform::mbstyle::kIconError);
    }
    return text;
}
