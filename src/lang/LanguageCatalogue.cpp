#include "lang/LanguageCatalogue.h"

#include <algorithm>
#include <optional>

#include "config/Policies.h"
#include "fw_identity.h"
#include "lang/Product.h"
#include "platform/ascii.h"
#include "profile/AppProfile.h"

using namespace catalogue;

// The letter is not always the first of the long code (_ROM is _M, _CSY is _T), so it has to be
// looked up here. _NLD has no built-in language, yet old file names ending in _H are still
// converted.
const std::array<LanguageCode, 13> languageCodeMap = {{
    {u"_DEU", u"_D"},
    {u"_ENU", u"_E"},
    {u"_FRA", u"_F"},
    {u"_JPN", u"_J"},
    {u"_RUS", u"_R"},
    {u"_CHS", u"_C"},
    {u"_ITA", u"_I"},
    {u"_ESP", u"_S"},
    {u"_ROM", u"_M"},
    {u"_CSY", u"_T"},
    {u"_PLK", u"_P"},
    {u"_ELL", u"_G"},
    {u"_NLD", u"_H"},
}};

// Append new languages at the end: existing profiles keep the values stored under each number, so
// an insertion would leave later entries with their old names. The first element is also the
// selection when no machine default applies.
const std::array<BuiltInLanguage, 12> builtInLanguages = {{
    {u"German", u"_DEU"},
    {u"English", u"_ENU"},
    {u"French", u"_FRA"},
    {u"Russian", u"_RUS"},
    {u"Japanese", u"_JPN"},
    {u"Polish", u"_PLK"},
    {u"Spanish", u"_ESP"},
    {u"Italian", u"_ITA"},
    {u"Chinese", u"_CHS"},
    {u"Romanian", u"_ROM"},
    {u"Czech", u"_CSY"},
    {u"Greek", u"_ELL"},
}};

namespace {

// Stands in for a letter that languageCodeMap does not hold, so such a file name turns into the
// English one.
constexpr std::u16string_view kFallbackCode = u"_ENU";

// Digits and the minus sign are ASCII, so widening char by char gives the right UTF-16 text.
std::u16string Decimal(std::int64_t number) {
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

// "prg" + product number + "u": the stem of every language file name.
std::u16string DefaultBaseName() {
    // With product number 517 the stem is "prg517u", and the German module becomes
    // "prg517u_DEU.dll".
    return u"prg" + std::u16string(product::kProductNumber) + u"u";
}

std::u16string Join(std::u16string_view a, std::u16string_view b) {
    std::u16string out(a);
    out += b;
    return out;
}

// A code of the machine's default language is three letters; a longer value names none.
constexpr std::uint32_t kDefaultCodeCapacity = 8;

}  // namespace

// The result points into the constant table, so it stays valid and can be compared by address, as
// BuildLanguageCatalogue does.
const BuiltInLanguage* FindBuiltInLanguage(std::u16string_view code) {
    // Codes come without the underscore of the table. An empty machine default also ends here as
    // null.
    if (code.size() != 3) {
        return nullptr;
    }
    for (const BuiltInLanguage& language : builtInLanguages) {
        if (platform::EqualIgnoringAsciiCase(language.code.substr(1), code)) {
            return &language;
        }
    }
    return nullptr;
}

std::u16string ReadMachineDefaultLanguage(platform::IRegistry& registry) {
    const platform::RegKey key =
        platform::OpenRegKey(registry, platform::kLocalMachine, FW_U16(FW_REGISTRY_ROOT),
                             platform::regaccess::kQueryValue);
    if (!key) {
        return {};
    }
    std::array<char16_t, kDefaultCodeCapacity> buffer{};
    std::uint32_t type = platform::regtype::kNone;
    // The size is in bytes: 7 of the 8 characters, so 14.
    auto size = static_cast<std::uint32_t>((buffer.size() - 1) * sizeof(char16_t));
    if (registry.QueryValue(key.Get(), kMachineDefaultValue, &type,
                            reinterpret_cast<std::uint8_t*>(buffer.data()),
                            &size) != platform::kSuccess ||
        type != platform::regtype::kSz) {
        return {};
    }
    // The size now tells the bytes read. "FRA" stored with its zero gives 4 characters and is cut
    // to 3; without a zero, find yields npos and the whole text stays.
    std::u16string code(buffer.data(), size / sizeof(char16_t));
    return code.substr(0, code.find(u'\0'));
}

LanguageCatalogue::LanguageCatalogue(CAppProfile& profile)
    : baseName(DefaultBaseName()), profile_(profile) {}

void LanguageCatalogue::BuildLanguageCatalogue() {
    CAppProfile::Section catalogue = profile_.OpenSection(kCatalogueSection);
    CAppProfile::Section selection = profile_.OpenSection(kSelectionSection);
    std::uint32_t count = catalogue.GetInt(kCount, 0);
    if (count == 0) {
        catalogue.WriteInt(kCount, 0);  // so that the value exists afterwards
    }
    entryCount = count;
    lastEntry = -1;
    baseName = DefaultBaseName();

    MigrateLanguageFileNames(catalogue, selection);

    // A profile that names no language yet starts with the machine's default language, which
    // the setup program or an administrator set; without one (or with a code of no built-in
    // language) with the first built-in language. A selection the profile has stays as it is.
    const BuiltInLanguage* initial = &builtInLanguages.front();
    if (selection.GetString(kName).empty() && selection.GetString(kDll).empty()) {
        if (const BuiltInLanguage* machine =
                FindBuiltInLanguage(ReadMachineDefaultLanguage(profile_.Registry()))) {
            initial = machine;
        }
    }
    for (const BuiltInLanguage& language : builtInLanguages) {
        RegisterLanguage(catalogue, selection, language, &language == initial);
    }
}

void LanguageCatalogue::RegisterLanguage(CAppProfile::Section& catalogue,
                                         CAppProfile::Section& selection,
                                         const BuiltInLanguage& language, bool isDefault) {
    ++lastEntry;
    WriteCatalogueEntry(catalogue, Decimal(lastEntry), language);
    if (isDefault) {
        WriteCatalogueEntry(selection, u"", language);
    }
    // "Anzahl" only ever grows: entries an installer added beyond ours stay counted.
    if (lastEntry >= entryCount) {
        entryCount = lastEntry + 1;
        catalogue.WriteInt(kCount, static_cast<std::uint32_t>(entryCount));
    }
}

void LanguageCatalogue::WriteCatalogueEntry(CAppProfile::Section& section,
                                            std::u16string_view suffix,
                                            const BuiltInLanguage& language) {
    const std::u16string builtIn[4][2] = {
        {kName, std::u16string(language.name)},
        {kDll, baseName + std::u16string(language.code) + u".dll"},
        {kHelp, baseName + std::u16string(language.code) + u".pdf"},
        {kGuid, u"0"},
    };
    for (const auto& [value, text] : builtIn) {
        const std::u16string valueName = Join(value, suffix);
        if (section.GetString(valueName).empty()) {
            section.WriteString(valueName, text);
        }
    }
}

void LanguageCatalogue::MigrateLanguageFileNames(CAppProfile::Section& catalogue,
                                                 CAppProfile::Section& selection) {
    ConvertValue(selection, kDll, u"DLL");
    ConvertValue(selection, kHelp, u"PDF");
    const std::uint32_t count = std::min(catalogue.GetInt(kCount, 0), kMaxConvertedEntries);
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        ConvertValue(catalogue, Join(kDll, Decimal(entry)), u"DLL");
        ConvertValue(catalogue, Join(kHelp, Decimal(entry)), u"PDF");
    }
}

void LanguageCatalogue::ConvertValue(CAppProfile::Section& section, std::u16string_view valueName,
                                     std::u16string_view extension) {
    std::u16string newName;
    if (ConvertLanguageFileName(section.GetString(valueName), extension, &newName)) {
        section.WriteString(valueName, newName);
    }
}

bool LanguageCatalogue::ConvertLanguageFileName(std::u16string_view name,
                                                std::u16string_view extension,
                                                std::u16string* newName) const {
    if (name.size() <= 2) {
        return false;
    }
    const std::size_t dot = name.rfind(u'.');
    const std::size_t underscore = name.rfind(u'_');
    // Exactly one character must stand between the last underscore and the last dot.
    // "prg517u_F.dll" has them at 7 and 9 and becomes "prg517u_FRA.DLL"; with "prg517u_FRA.dll"
    // the dot is at 11, so a converted name is not converted again.
    if (dot == std::u16string_view::npos || underscore == std::u16string_view::npos ||
        dot != underscore + 2) {
        return false;
    }
    const std::u16string shortCode{u'_', name[underscore + 1]};
    std::u16string_view code = kFallbackCode;
    for (const LanguageCode& entry : languageCodeMap) {
        if (platform::EqualIgnoringAsciiCase(entry.shortCode, shortCode)) {
            code = entry.longCode;
            break;
        }
    }
    *newName = baseName + std::u16string(code) + u"." + std::u16string(extension);
    return true;
}

std::u16string ForcedLanguageModule(platform::IRegistry& registry) {
    const std::optional<policy::Reading> forced = policy::ForcedLanguage(registry);
    if (!forced) {
        return {};
    }
    const BuiltInLanguage* language = FindBuiltInLanguage(forced->text);
    if (language == nullptr) {
        return {};
    }
    return DefaultBaseName() + std::u16string(language->code) + u".dll";
}

void BuildLanguageCatalogue(CAppProfile& profile) {
    LanguageCatalogue catalogue(profile);
    catalogue.BuildLanguageCatalogue();
}
