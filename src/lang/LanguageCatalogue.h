#pragma once
// The language catalogue in the user's settings: which languages may have a module, with the
// file names of each one's module and help document, beside the selected language. Every start
// converts file names of the older one-letter form and registers the built-in languages, filling
// in only what is missing, so that what an installer or the user stored is never replaced.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/AppProfile.h"

namespace platform {
class IRegistry;
}

struct LanguageCode {
    std::u16string_view longCode;   // "_DEU"
    std::u16string_view shortCode;  // "_D", the older naming form
};

// Long codes and their one-letter forms; constant for the whole process.
extern const std::array<LanguageCode, 13> languageCodeMap;

struct BuiltInLanguage {
    std::u16string_view name;  // shown to the user, in English
    std::u16string_view code;  // "_DEU"
};

// The built-in languages in registration order; the position is the entry number.
extern const std::array<BuiltInLanguage, 12> builtInLanguages;

namespace catalogue {
inline constexpr char16_t kCatalogueSection[] = u"Sprachen_DLLs";
inline constexpr char16_t kSelectionSection[] = u"Landessprache";
inline constexpr char16_t kCount[] = u"Anzahl";
inline constexpr char16_t kName[] = u"Name";
inline constexpr char16_t kDll[] = u"DLL";
inline constexpr char16_t kHelp[] = u"Hilfe";
inline constexpr char16_t kGuid[] = u"Guid";
// The machine's default language (HKEY_LOCAL_MACHINE, the product's key): the code of a module
// ("FRA"), for profiles that name no language yet. The setup program and the Windows Installer
// package write it.
inline constexpr char16_t kMachineDefaultValue[] = u"DefaultLanguage";
// Entries looked at when converting old file names. A catalogue is a dozen or two entries; a
// damaged "Anzahl" of billions must not keep the start busy for hours.
inline constexpr std::uint32_t kMaxConvertedEntries = 1000;
}  // namespace catalogue

// The built-in language of a module code ("FRA", any case), or null.
const BuiltInLanguage* FindBuiltInLanguage(std::u16string_view code);
// The machine's default language as stored (a REG_SZ of at most a few characters), or empty.
std::u16string ReadMachineDefaultLanguage(platform::IRegistry& registry);

// One catalogue refresh. Its two sections are each opened once for the whole refresh.
class LanguageCatalogue {
public:
    explicit LanguageCatalogue(CAppProfile& profile);

    void BuildLanguageCatalogue();
    // A file name of the one-letter form becomes baseName + long code + "." + extension; true
    // when a new name was produced.
    bool ConvertLanguageFileName(std::u16string_view name, std::u16string_view extension,
                                 std::u16string* newName) const;

    std::u16string baseName;
    std::int64_t lastEntry = -1;
    std::int64_t entryCount = 0;

private:
    void RegisterLanguage(CAppProfile::Section& catalogue, CAppProfile::Section& selection,
                          const BuiltInLanguage& language, bool isDefault);
    void WriteCatalogueEntry(CAppProfile::Section& section, std::u16string_view suffix,
                             const BuiltInLanguage& language);
    void MigrateLanguageFileNames(CAppProfile::Section& catalogue, CAppProfile::Section& selection);
    void ConvertValue(CAppProfile::Section& section, std::u16string_view valueName,
                      std::u16string_view extension);

    CAppProfile& profile_;
};

// The module file of the language an administrator forces ("prg517u_FRA.dll"), or empty when
// none is forced or the code names no built-in language (which is then ignored).
std::u16string ForcedLanguageModule(platform::IRegistry& registry);

// Refreshes the catalogue once per start, before the language module is loaded.
void BuildLanguageCatalogue(CAppProfile& profile);
