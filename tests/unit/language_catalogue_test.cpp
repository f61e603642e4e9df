/*
 * Runs BuildLanguageCatalogue against an in-memory registry and checks what it writes, keeps or
 * converts in two sections of the user's profile: the numbered catalogue and the current
 * selection. The fixture's tests store some values first, run the refresh through a CAppProfile
 * bound to the same registry, and then read the registry itself, so the result is judged by what
 * was stored. The table of machine defaults takes a fresh registry for each row, because what one
 * row leaves behind would count as stored in the next. The last two tests go below the refresh, to
 * the conversion of file names and to the code table behind it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "fw_identity.h"
#include "lang/LanguageCatalogue.h"
#include "platform/fake/registry_fake.h"
#include "profile/AppProfile.h"
#include "support/text.h"

using namespace platform;

namespace {

// Both section paths are relative; the root, kCurrentUser, is passed separately with each access.
constexpr std::u16string_view kCatalogue = FW_U16(FW_PROFILE_ROOT "\\Sprachen_DLLs");
constexpr std::u16string_view kSelection = FW_U16(FW_PROFILE_ROOT "\\Landessprache");

// Numbered(u"Name", 12) gives "Name12". Copying the digits one by one into UTF-16 is enough
// because std::to_string yields plain ASCII for an int.
std::u16string Numbered(std::u16string_view name, int entry) {
    std::string digits = std::to_string(entry);
    return std::u16string(name) + std::u16string(digits.begin(), digits.end());
}

// One catalogue entry; its position in the table below is its entry number, so German is entry 0
// and Greek entry 11. The code keeps its underscore because file names are formed by appending it
// directly to the stem.
struct Expected {
    std::u16string_view name;
    std::u16string_view code;
};

// The catalogue a new profile holds after one start.
constexpr Expected kBuiltIn[] = {
    {u"German", u"_DEU"},   {u"English", u"_ENU"},  {u"French", u"_FRA"},  {u"Russian", u"_RUS"},
    {u"Japanese", u"_JPN"}, {u"Polish", u"_PLK"},   {u"Spanish", u"_ESP"}, {u"Italian", u"_ITA"},
    {u"Chinese", u"_CHS"},  {u"Romanian", u"_ROM"}, {u"Czech", u"_CSY"},   {u"Greek", u"_ELL"},
};

// GoogleTest builds a new fixture object for each test, so every test begins with an empty
// registry and sees only the values it stores itself.
class LanguageCatalogueTest : public ::testing::Test {
protected:
    // A missing value comes back as nullopt, which differs from a stored empty text. The checks
    // for gaps with EXPECT_FALSE depend on that difference.
    std::optional<std::u16string> Entry(std::u16string_view value, int entry) const {
        return registry.GetString(kCurrentUser, kCatalogue, Numbered(value, entry));
    }
    std::optional<std::u16string> Selected(std::u16string_view value) const {
        return registry.GetString(kCurrentUser, kSelection, value);
    }
    // Stores this one value and leaves the count alone, so a test can create entries that the
    // stored count does not cover.
    void PutEntry(std::u16string_view value, int entry, std::u16string_view text) {
        registry.PutString(kCurrentUser, kCatalogue, Numbered(value, entry), text);
    }
    std::optional<std::uint32_t> Count() const {
        return registry.GetDword(kCurrentUser, kCatalogue, u"Anzahl");
    }

    // The registry must be declared before the profile, which is constructed from it: members are
    // built in this order and destroyed in reverse.
    FakeRegistry registry;
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
};

// The refresh reads and fills dozens of values of two sections at every start: it opens each
// section once (and the machine's key for its default language), not a key for every value.
TEST_F(LanguageCatalogueTest, ARefreshOpensEachSectionOnce) {
    // The first pass writes everything and the second finds everything present, so the limit is
    // checked for filling as well as for plain reading.
    for (const char* start : {"a new profile", "the next start"}) {
        const std::size_t before = registry.KeysOpened();
        BuildLanguageCatalogue(profile);
        EXPECT_LE(registry.KeysOpened() - before, 3u) << start;
        EXPECT_EQ(Count(), 12u) << start;
    }
}

TEST_F(LanguageCatalogueTest, NewProfileGetsTheBuiltInLanguagesAndGermanSelected) {
    BuildLanguageCatalogue(profile);

    EXPECT_EQ(Count(), 12u);
    for (int entry = 0; entry < 12; ++entry) {
        SCOPED_TRACE(entry);
        // For entry 5 the stem is "prg517u_PLK", so its module must be "prg517u_PLK.dll" and its
        // help file "prg517u_PLK.pdf".
        const std::u16string stem = u"prg517u" + std::u16string(kBuiltIn[entry].code);
        EXPECT_EQ(Entry(u"Name", entry), kBuiltIn[entry].name);
        EXPECT_EQ(Entry(u"DLL", entry), stem + u".dll");
        EXPECT_EQ(Entry(u"Hilfe", entry), stem + u".pdf");
        EXPECT_EQ(Entry(u"Guid", entry), u"0");
    }
    // Twelve entries are numbered 0 to 11, so a Name12 would be an entry written past the count.
    EXPECT_FALSE(Entry(u"Name", 12));
    EXPECT_EQ(Selected(u"Name"), u"German");
    EXPECT_EQ(Selected(u"DLL"), u"prg517u_DEU.dll");
    EXPECT_EQ(Selected(u"Hilfe"), u"prg517u_DEU.pdf");
    EXPECT_EQ(Selected(u"Guid"), u"0");
}

// A stored value that is not empty stays, however odd it looks; an empty one is treated like a
// missing one; a count that is too small is raised.
TEST_F(LanguageCatalogueTest, StoredValuesAreKeptAndOnlyGapsFilled) {
    PutEntry(u"Name", 3, u"Русский");         // the user renamed it
    PutEntry(u"DLL", 5, u"");                 // emptied
    PutEntry(u"DLL", 7, u"prg517u_DEU.dll");  // names another language's module
    registry.PutString(kCurrentUser, kSelection, u"Name", u"Czech");
    registry.PutString(kCurrentUser, kSelection, u"DLL", u"prg517u_CSY.dll");
    // Entries 5 and 7 lie beyond this count of 4, yet both are expected to be treated as stored:
    // the count does not limit which built-in entries are examined.
    registry.PutDword(kCurrentUser, kCatalogue, u"Anzahl", 4);

    BuildLanguageCatalogue(profile);
    BuildLanguageCatalogue(profile);  // and again at the next start

    EXPECT_EQ(Entry(u"Name", 3), u"Русский");
    EXPECT_EQ(Entry(u"DLL", 5), u"prg517u_PLK.dll");
    EXPECT_EQ(Entry(u"DLL", 7), u"prg517u_DEU.dll");
    EXPECT_EQ(Count(), 12u);
    EXPECT_EQ(Selected(u"Name"), u"Czech");
    EXPECT_EQ(Selected(u"DLL"), u"prg517u_CSY.dll");
    // Values of the selection that were missing come from German, the default selection.
    EXPECT_EQ(Selected(u"Hilfe"), u"prg517u_DEU.pdf");
}

TEST_F(LanguageCatalogueTest, InstallerEntriesBeyondTheBuiltInOnesAreLeftAloneButConverted) {
    // The count of 15 covers entries 0 to 14. Entry 13 gets no values at all and must stay a hole,
    // since only the twelve built-in entries are filled.
    registry.PutDword(kCurrentUser, kCatalogue, u"Anzahl", 15);
    PutEntry(u"Name", 12, u"Dutch");
    PutEntry(u"DLL", 12, u"prg517u_h.dll");
    PutEntry(u"Hilfe", 12, u"handbuch_h.pdf");
    PutEntry(u"Name", 14, u"Swedish");
    PutEntry(u"DLL", 14, u"prg517u_SVE.dll");

    BuildLanguageCatalogue(profile);

    EXPECT_EQ(Count(), 15u);
    EXPECT_EQ(Entry(u"Name", 12), u"Dutch");
    // The conversion replaces the whole name and writes the extension in capitals. The long name
    // of entry 14 needs no conversion and so keeps its lower-case extension.
    EXPECT_EQ(Entry(u"DLL", 12), u"prg517u_NLD.DLL");
    EXPECT_EQ(Entry(u"Hilfe", 12), u"prg517u_NLD.PDF");
    EXPECT_FALSE(Entry(u"Guid", 12));
    EXPECT_FALSE(Entry(u"Name", 13));
    EXPECT_EQ(Entry(u"DLL", 14), u"prg517u_SVE.dll");
    EXPECT_FALSE(Entry(u"Name", 15));
}

TEST_F(LanguageCatalogueTest, OldSelectionFileNamesAreConvertedBeforeRegistration) {
    registry.PutString(kCurrentUser, kSelection, u"DLL", u"prg517u_e.dll");
    registry.PutString(kCurrentUser, kSelection, u"Hilfe", u"other_f.pdf");
    registry.PutDword(kCurrentUser, kCatalogue, u"Anzahl", 2);
    // Entry 1 is English in the built-in list, but the letter "r" decides, so the converted name
    // is the Russian one.
    PutEntry(u"DLL", 1, u"prg517u_r.dll");

    BuildLanguageCatalogue(profile);

    // The capital extension shows that the old name was converted; a value filled in as a gap
    // would end in ".dll".
    EXPECT_EQ(Selected(u"DLL"), u"prg517u_ENU.DLL");
    EXPECT_EQ(Selected(u"Hilfe"), u"prg517u_FRA.PDF");
    EXPECT_EQ(Entry(u"DLL", 1), u"prg517u_RUS.DLL");
}

// Were the text "15" read as a number, the count would stay at 15, because a larger count is kept.
// Ending at 12 shows that it was replaced.
TEST_F(LanguageCatalogueTest, CountOfAnotherTypeCountsAsMissing) {
    registry.PutString(kCurrentUser, kCatalogue, u"Anzahl", u"15");
    BuildLanguageCatalogue(profile);
    EXPECT_EQ(Count(), 12u);
}

TEST_F(LanguageCatalogueTest, HugeCountNeverShrinksAndDoesNotStallTheStart) {
    // This is the largest value a DWORD holds. A loop over that many entries would run more than
    // four billion times, so the conversion ends after entry 999, and the two values below lie on
    // either side of that border.
    registry.PutDword(kCurrentUser, kCatalogue, u"Anzahl", 0xFFFFFFFFu);
    PutEntry(u"DLL", 999, u"prg517u_i.dll");
    PutEntry(u"DLL", 1000, u"prg517u_i.dll");

    BuildLanguageCatalogue(profile);

    EXPECT_EQ(Count(), 0xFFFFFFFFu);
    EXPECT_EQ(Entry(u"DLL", 11), u"prg517u_ELL.dll");
    EXPECT_EQ(Entry(u"DLL", 999), u"prg517u_ITA.DLL");
    EXPECT_EQ(Entry(u"DLL", 1000), u"prg517u_i.dll") << "beyond the entries converted";
}

TEST_F(LanguageCatalogueTest, UnwritableProfileLeavesEverythingAsItWas) {
    // With the creation of subkeys refused below the profile's root, neither section can come into
    // being; the refresh must return normally all the same.
    registry.DenyAccess(kCurrentUser, FW_U16(FW_PROFILE_ROOT), regaccess::kCreateSubKey);
    BuildLanguageCatalogue(profile);
    EXPECT_FALSE(registry.HasKey(kCurrentUser, kCatalogue));
}

// The machine's default language, as a setup program or an administrator stores it, decides the
// selection of a profile that names no language, and nothing else.
TEST(MachineDefaultLanguage, SelectsTheNamedModuleOnlyForAProfileWithoutALanguage) {
    struct Case {
        const char* what;
        std::optional<std::u16string_view> machineValue;  // nothing: no value
        bool asNumber;                                    // stored as a REG_DWORD instead
        std::u16string_view userName;                     // the profile's selection before
        // An empty name or module in a row means that the value is not stored, which allows a
        // profile with a module but no name.
        std::u16string_view userDll;
        std::u16string_view selectedName;
        std::u16string_view selectedDll;
    };
    // The machine's value must be the code of a built-in language without its underscore, in any
    // case of letters. "NLD" is known to the file name conversion but is not among the twelve, so
    // German stays. In the last row the stored module already counts as a choice: the missing name
    // is filled with German, not with the machine's French.
    const Case cases[] = {
        {"no default", std::nullopt, false, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"French", u"FRA", false, u"", u"", u"French", u"prg517u_FRA.dll"},
        {"any case", u"jpn", false, u"", u"", u"Japanese", u"prg517u_JPN.dll"},
        {"the last one", u"ELL", false, u"", u"", u"Greek", u"prg517u_ELL.dll"},
        {"with underscore", u"_FRA", false, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"no module", u"NLD", false, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"empty", u"", false, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"too long", u"FRANCAIS-FRANCE", false, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"a number", u"", true, u"", u"", u"German", u"prg517u_DEU.dll"},
        {"the user's choice", u"FRA", false, u"Italian", u"prg517u_ITA.dll", u"Italian",
         u"prg517u_ITA.dll"},
        {"the catalogue's earlier default", u"FRA", false, u"German", u"prg517u_DEU.dll", u"German",
         u"prg517u_DEU.dll"},
        {"a module without a name", u"FRA", false, u"", u"prg517u_RUS.dll", u"German",
         u"prg517u_RUS.dll"},
    };
    const std::u16string machineKey = FW_U16(FW_REGISTRY_ROOT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In a shared registry the German selection written for the first row would already be
        // stored, and no later machine default could take effect.
        FakeRegistry registry;
        CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
        // The row stored as a number is tested first because its empty text would otherwise be
        // written as a string.
        if (c.asNumber) {
            registry.PutDword(kLocalMachine, machineKey, catalogue::kMachineDefaultValue, 3);
        } else if (c.machineValue) {
            registry.PutString(kLocalMachine, machineKey, catalogue::kMachineDefaultValue,
                               *c.machineValue);
        }
        if (!c.userName.empty()) {
            registry.PutString(kCurrentUser, kSelection, u"Name", c.userName);
        }
        if (!c.userDll.empty()) {
            registry.PutString(kCurrentUser, kSelection, u"DLL", c.userDll);
        }

        BuildLanguageCatalogue(profile);

        EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"Name"), c.selectedName);
        EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"DLL"), c.selectedDll);
    }
}

struct ConversionCase {
    std::u16string_view name;
    // Given without a dot and used as it stands: the extension of the old name is not carried
    // over.
    std::u16string_view extension;
    std::u16string_view converted;  // empty: no new name
};

TEST(ConvertLanguageFileName, OneLetterFormsBecomeLongNames) {
    // A name is converted when exactly one character stands between its last "_" and its last ".".
    // In "a_b_c.x" that is "c", hence CHS; in "x.dll_e" the dot comes before the underscore, so
    // there is nothing to convert. The letter's case does not matter, and a character missing from
    // the table gives English.
    const ConversionCase cases[] = {
        {u"prg517u_e.dll", u"DLL", u"prg517u_ENU.DLL"},
        {u"other_f.pdf", u"PDF", u"prg517u_FRA.PDF"},
        {u"prg517u_D.dll", u"DLL", u"prg517u_DEU.DLL"},
        {u"prg517u_g.dll", u"DLL", u"prg517u_ELL.DLL"},
        {u"prg517u_h.dll", u"DLL", u"prg517u_NLD.DLL"},
        {u"prg517u_q.dll", u"DLL", u"prg517u_ENU.DLL"},  // unknown letter
        {u"prg517u_ä.dll", u"DLL", u"prg517u_ENU.DLL"},  // not a letter of the table at all
        {u"a_b_c.x", u"DLL", u"prg517u_CHS.DLL"},        // the last "_" and "." count
        {u"_s.", u"DLL", u"prg517u_ESP.DLL"},            // three characters are enough
        {u"prg517u_DEU.dll", u"DLL", u""},
        {u"prg517u.dll", u"DLL", u""},
        {u"prg517u_e", u"DLL", u""},
        {u"prg517u_.dll", u"DLL", u""},
        {u"prg517u_ee.dll", u"DLL", u""},
        {u"x.dll_e", u"DLL", u""},
        {u"_e", u"DLL", u""},
        {u"", u"DLL", u""},
    };
    FakeRegistry registry;
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    LanguageCatalogue catalogue(profile);
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // The marker shows that a refused name leaves the output as it was; an empty start value
        // could not be told from one that was cleared.
        std::u16string converted = u"untouched";
        EXPECT_EQ(catalogue.ConvertLanguageFileName(c.name, c.extension, &converted),
                  !c.converted.empty());
        EXPECT_EQ(converted, c.converted.empty() ? u"untouched" : c.converted);
    }
}

TEST(LanguageCodeMap, EveryBuiltInLanguageHasAOneLetterForm) {
    for (const BuiltInLanguage& language : builtInLanguages) {
        SCOPED_TRACE(Narrow(language.code));
        int found = 0;
        for (const LanguageCode& code : languageCodeMap) {
            // Adding the comparison's result counts the matches. Exactly one is required, so a
            // language that is listed twice fails just as a missing one does. The map may hold
            // further codes, such as the Dutch one.
            found += code.longCode == language.code;
        }
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
