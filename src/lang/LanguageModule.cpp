#include "lang/LanguageModule.h"

#include <array>

#include "lang/LanguageCatalogue.h"
#include "lang/Product.h"
#include "profile/AppProfile.h"

namespace {

// The text every language module must carry; the main window's system menu shows it too.
constexpr std::uint32_t kModuleCheckText = 201;
constexpr std::uint32_t kVersionCapacity = 255;

}  // namespace

bool IsPlainFileName(std::u16string_view name) {
    return !name.empty() && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

CLanguageModule::CLanguageModule(platform::IModules& modules, platform::IMessageBox& messages)
    : modules_(modules), messages_(messages) {}

bool CLanguageModule::LoadLanguageModule(CAppProfile& profile, platform::ITextLoader& texts) {
    BuildLanguageCatalogue(profile);
    // The administrator's language, where one is forced, wins over the user's selection, which
    // stays as it is for the day the policy goes.
    std::u16string fileName = ForcedLanguageModule(profile.Registry());
    if (fileName.empty()) {
        fileName = profile.GetString(catalogue::kSelectionSection, catalogue::kDll);
    }

    // The selection comes from the user's settings, so the module is taken from the agent's own
    // folder only: never from the current folder or the PATH, never from elsewhere by a path
    // inside the name.
    // Without the agent's own folder a plain name would be looked for elsewhere.
    languageModule_.Reset();
    const std::u16string folder = modules_.ExecutableFolder();
    if (IsPlainFileName(fileName) && !folder.empty()) {
        languageModule_ = platform::ModuleRef(modules_, modules_.LoadModule(folder + fileName));
    }
    if (!languageModule_) {
        ShowError(u"Could not find " + fileName);
        return false;
    }

    modules_.SetResourceModule(languageModule_.Get());

    if (texts.LoadText(kModuleCheckText).empty()) {
        ShowError(u"Language DLL was not loaded!");
        return false;
    }
    if (QueryModuleVersion(languageModule_.Get()) != product::kPartNumberAndVersion) {
        ShowError(u"Wrong version of " + fileName);
        return false;
    }
    return true;
}

std::u16string CLanguageModule::QueryModuleVersion(platform::ModuleHandle module) const {
    std::array<char16_t, kVersionCapacity> buffer{};
    if (!modules_.CallVersionExport(module, buffer.data(), kVersionCapacity)) {
        return {};
    }
    std::u16string_view text(buffer.data(), buffer.size());
    return std::u16string(text.substr(0, text.find(u'\0')));
}

void CLanguageModule::ShowError(const std::u16string& text) {
    messages_.Show(text, product::kTitle, platform::mbstyle::kOk | platform::mbstyle::kIconError);
}
