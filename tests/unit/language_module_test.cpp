/*
 * Checks how CLanguageModule chooses a language module, loads it from the agent's folder, judges
 * it and makes it the source of the program's texts. The choice comes from the registry, by policy
 * or by the user's stored selection; the fake modules hold the files with their strings and
 * version exports; the fake message box keeps what would be shown. The text loader and the
 * language module work on the same fake modules, so what one sets as the resource source is what
 * the other reads. A module that was loaded stays in place, even when rejected, until Free or the
 * next load.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "fw_identity.h"
#include "lang/LanguageModule.h"
#include "lang/ModuleTextLoader.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/registry_fake.h"
#include "profile/AppProfile.h"
#include "support/text.h"

using namespace platform;

namespace {

// The trailing backslash is needed because file names are appended without a separator.
constexpr std::u16string_view kFolder = u"C:\\Program Files\\Flinkwerk\\";
constexpr std::u16string_view kSelection = FW_U16(FW_PROFILE_ROOT "\\Landessprache");
constexpr std::uint32_t kErrorOk = mbstyle::kOk | mbstyle::kIconError;

// Meets both conditions of acceptance: the export writes exactly the expected version, and text
// 201 is present and not empty. The rejection cases start from this image and spoil one or both.
// Text 10017 only serves to show where a text was read from.
FakeModuleImage GoodModule() {
    FakeModuleImage image;
    image.versionExport = WritesVersion(FW_U16(FW_MODULE_VERSION));
    image.strings = {{201, u"&Info über Steckwart..."}, {10017, u"Anwendung"}};
    return image;
}

// Keeps the order of display, so comparing the whole vector checks the number and the sequence of
// the messages too.
std::vector<std::u16string> Texts(const FakeMessageBox& messages) {
    std::vector<std::u16string> texts;
    for (const ShownMessage& shown : messages.shown) {
        texts.push_back(shown.text);
    }
    return texts;
}

class LanguageModuleTest : public ::testing::Test {
protected:
    // Stores only the choice. The file is added separately by Install, so a test can select a
    // module that does not exist.
    void Select(std::u16string_view fileName) {
        registry.PutString(kCurrentUser, kSelection, u"DLL", fileName);
    }
    void Install(std::u16string_view fileName, FakeModuleImage image) {
        modules.AddFile(std::u16string(kFolder) + std::u16string(fileName), std::move(image));
    }

    // The order of these members matters: the profile is built from the registry, and the text
    // loader and the language module from the two fakes above them. Destruction runs in reverse,
    // so the language module goes while the modules it may still hold exist.
    FakeRegistry registry;
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    FakeModules modules{std::u16string(kFolder)};
    FakeMessageBox messages;
    CModuleTextLoader texts{modules, messages};
    CLanguageModule languageModule{modules, messages};
};

TEST_F(LanguageModuleTest, AcceptedModuleBecomesTheResourceSourceUntilFreed) {
    Install(u"prg517u_FRA.dll", GoodModule());
    Select(u"prg517u_FRA.dll");

    ASSERT_TRUE(languageModule.LoadLanguageModule(profile, texts));

    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modules.LoadLog(), std::vector<std::u16string>{u"C:\\Program Files\\Flinkwerk\\"
                                                             u"prg517u_FRA.dll"});
    EXPECT_NE(languageModule.Handle(), kNoModule);
    EXPECT_EQ(modules.ResourceModule(), languageModule.Handle());
    // The loader is given no handle of the language module; it finds the text through the resource
    // source that the load has set.
    EXPECT_EQ(texts.LoadText(10017), u"Anwendung");

    // Freeing must also reset the resource source, or later texts would be looked up in a module
    // that is no longer loaded.
    languageModule.Free();
    EXPECT_EQ(languageModule.Handle(), kNoModule);
    EXPECT_EQ(modules.ResourceModule(), kNoModule);
    EXPECT_EQ(modules.LoadedCount(), 0u);
}

// The load refreshes the catalogue before it reads the selection. The empty value counts as a gap
// there, is filled with the German module and is stored, so the registry itself has changed
// afterwards.
TEST_F(LanguageModuleTest, EmptySelectionIsRefilledWithGermanBeforeItIsRead) {
    Install(u"prg517u_DEU.dll", GoodModule());
    Select(u"");
    EXPECT_TRUE(languageModule.LoadLanguageModule(profile, texts));
    EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"DLL"), u"prg517u_DEU.dll");
}

TEST_F(LanguageModuleTest, OldOneLetterSelectionLoadsTheConvertedName) {
    Install(u"prg517u_ENU.dll", GoodModule());
    Select(u"prg517u_e.dll");
    EXPECT_TRUE(languageModule.LoadLanguageModule(profile, texts));
    // The capital extension comes from the conversion, which has therefore run before the path was
    // put together. The file was installed with a lower-case extension, so the lookup has to
    // ignore case.
    EXPECT_EQ(modules.LoadLog().back(), u"C:\\Program Files\\Flinkwerk\\prg517u_ENU.DLL");
}

TEST_F(LanguageModuleTest, TheAdministratorsLanguageWinsOverTheUsersAndAnUnknownCodeIsIgnored) {
    Install(u"prg517u_FRA.dll", GoodModule());
    Install(u"prg517u_JPN.dll", GoodModule());
    Install(u"prg517u_ENU.dll", GoodModule());
    Select(u"prg517u_FRA.dll");
    struct Case {
        std::u16string_view machine, user;  // the policy's codes; empty: not set
        std::u16string_view loaded;
    };
    // The machine's policy is asked first, then the user's, then the stored selection. In the
    // second row both codes are set and ENU wins over JPN; "XYZ" matches no language and falls
    // through to the French module that the user selected.
    const Case cases[] = {
        {u"", u"jpn", u"prg517u_JPN.dll"},   {u"ENU", u"JPN", u"prg517u_ENU.dll"},
        {u"XYZ", u"", u"prg517u_FRA.dll"},    // no such language: the user's choice
        {u"..\\x", u"", u"prg517u_FRA.dll"},  // a path is no code either
        {u"", u"", u"prg517u_FRA.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.machine) + "/" + Narrow(c.user));
        // Both values are written in every round, the empty ones too, because the registry is
        // shared by all rows and a code from the round before would otherwise still apply.
        for (auto [root, code] :
             {std::pair{kLocalMachine, c.machine}, std::pair{kCurrentUser, c.user}}) {
            registry.PutString(
                root, FW_U16("Software\\Policies\\" FW_REGISTRY_COMPANY "\\" FW_REGISTRY_PRODUCT),
                u"Language", code);
        }
        ASSERT_TRUE(languageModule.LoadLanguageModule(profile, texts));
        EXPECT_EQ(modules.LoadLog().back(), std::u16string(kFolder) + std::u16string(c.loaded));
        EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"DLL"), u"prg517u_FRA.dll")
            << "the user's choice stays for the day the policy goes";
    }
}

// One way in which a module is refused, with the exact messages in their order and the state that
// the refusal leaves behind.
struct RejectionCase {
    const char* what;
    std::u16string_view selection;
    bool installed;                                // a module lies at the agent's folder
    std::function<void(FakeModuleImage&)> damage;  // how that module differs from a good one
    std::vector<std::u16string> messages;
    bool staysLoaded;  // rejected after loading: loaded, and the resource source, until freed
};

TEST_F(LanguageModuleTest, RejectedModulesShowTheirMessage) {
    const std::u16string notLoaded = u"Language DLL was not loaded!";
    const std::u16string missing201 = u"Unable to load string from stringtable!\nId: 201";
    // A missing text 201 produces two messages, the text loader's own and then the language
    // module's verdict. The version is compared exactly, so capitals or one trailing blank are
    // enough to refuse it.
    const RejectionCase cases[] = {
        {"file missing",
         u"prg517u_ITA.dll",
         false,
         nullptr,
         {u"Could not find prg517u_ITA.dll"},
         false},
        {"text 201 missing",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) { m.strings.erase(201); },
         {missing201, notLoaded},
         true},
        {"text 201 empty",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) { m.strings[201] = u""; },
         {missing201, notLoaded},
         true},
        {"version in capitals",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) { m.versionExport = WritesVersion(u"517.02.XX/2.00"); },
         {u"Wrong version of prg517u_ITA.dll"},
         true},
        {"version with a trailing blank",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) { m.versionExport = WritesVersion(FW_U16(FW_MODULE_VERSION " ")); },
         {u"Wrong version of prg517u_ITA.dll"},
         true},
        {"version export missing",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) { m.versionExport = nullptr; },
         {u"Wrong version of prg517u_ITA.dll"},
         true},
        {"text 201 missing and version wrong",
         u"prg517u_ITA.dll",
         true,
         [](FakeModuleImage& m) {
             // Both conditions fail here, yet no version message is expected: the text is checked
             // first, and its failure ends the examination.
             m.strings.clear();
             m.versionExport = nullptr;
         },
         {missing201, notLoaded},
         true},
    };
    for (const RejectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // These locals hide the fixture's members of the same names, so messages and loaded
        // modules start from nothing in each row. The registry is still the shared one; Select
        // overwrites its value.
        FakeModules modules{std::u16string(kFolder)};
        FakeMessageBox messages;
        CModuleTextLoader texts{modules, messages};
        CLanguageModule languageModule{modules, messages};
        if (c.installed) {
            FakeModuleImage image = GoodModule();
            // A row without damage holds an empty std::function, and calling that would throw
            // std::bad_function_call.
            if (c.damage) {
                c.damage(image);
            }
            modules.AddFile(std::u16string(kFolder) + u"prg517u_ITA.dll", std::move(image));
        }
        Select(c.selection);

        EXPECT_FALSE(languageModule.LoadLanguageModule(profile, texts));

        EXPECT_EQ(Texts(messages), c.messages);
        for (const ShownMessage& shown : messages.shown) {
            EXPECT_EQ(shown.style, kErrorOk);
            EXPECT_EQ(shown.caption, u"Flinkwerk Agent");
        }
        EXPECT_EQ(languageModule.Handle() != kNoModule, c.staysLoaded);
        // Holds for both outcomes: without a file both are kNoModule, and for a module refused
        // after loading both name that module.
        EXPECT_EQ(modules.ResourceModule(), languageModule.Handle());
        languageModule.Free();
        EXPECT_EQ(modules.LoadedCount(), 0u);
    }
}

TEST_F(LanguageModuleTest, OnlyPlainFileNamesAreLoadedAndOnlyFromTheAgentsFolder) {
    // Each of these would reach a library outside the agent's folder; none is even tried.
    const std::u16string_view names[] = {
        u"..\\prg517u_DEU.dll", u"C:\\Temp\\prg517u_DEU.dll", u"\\\\server\\share\\x.dll",
        u"sub/prg517u_DEU.dll", u"C:prg517u_DEU.dll",         u"prg517u_DEU.dll:stream",
    };
    // These two files exist under exactly the selected names, so an attempt to load them would
    // succeed. Without them a failure would not show whether the name was refused or merely not
    // found.
    modules.AddFile(u"C:\\Temp\\prg517u_DEU.dll", GoodModule());
    modules.AddFile(u"C:prg517u_DEU.dll", GoodModule());
    for (std::u16string_view name : names) {
        SCOPED_TRACE(Narrow(name));
        messages.shown.clear();
        Select(name);
        EXPECT_FALSE(languageModule.LoadLanguageModule(profile, texts));
        EXPECT_EQ(Texts(messages),
                  std::vector<std::u16string>{u"Could not find " + std::u16string(name)});
        EXPECT_EQ(languageModule.Handle(), kNoModule);
    }
    // The log is read after all the names, so a single attempt for one of them is enough to fail
    // here. "C:prg517u_DEU.dll" and the name with ":stream" contain no slash, so looking for
    // slashes alone would not stop them.
    EXPECT_TRUE(modules.LoadLog().empty());
}

TEST_F(LanguageModuleTest, WithoutItsOwnFolderTheAgentLoadsNoModuleByItsBareName) {
    // A plain name alone would be searched for in the current folder and along the PATH.
    FakeModules folderless{u""};
    // The file is registered under its bare name, so a load by that name would work. Nothing is
    // selected in this test; the German name in the message comes from the refresh that fills the
    // missing selection.
    folderless.AddFile(u"prg517u_DEU.dll", GoodModule());
    CLanguageModule module(folderless, messages);
    EXPECT_FALSE(module.LoadLanguageModule(profile, texts));
    EXPECT_EQ(Texts(messages), std::vector<std::u16string>{u"Could not find prg517u_DEU.dll"});
    EXPECT_TRUE(folderless.LoadLog().empty());
}

TEST_F(LanguageModuleTest, LoadingAgainReleasesTheModuleLoadedBefore) {
    Install(u"prg517u_DEU.dll", GoodModule());
    Install(u"prg517u_ENU.dll", GoodModule());
    Select(u"prg517u_DEU.dll");
    ASSERT_TRUE(languageModule.LoadLanguageModule(profile, texts));
    Select(u"prg517u_ENU.dll");
    ASSERT_TRUE(languageModule.LoadLanguageModule(profile, texts));
    // One loaded module after two loads means that the first was released when the second took its
    // place.
    EXPECT_EQ(modules.LoadedCount(), 1u);
    EXPECT_EQ(modules.ResourceModule(), languageModule.Handle());
}

TEST_F(LanguageModuleTest, VersionIsReadUpToItsEndAndNeverPastTheBuffer) {
    FakeModuleImage image;
    std::uint32_t capacitySeen = 0;
    bool bufferWasZero = true;
    // Capturing by reference is fine because the export is called inside QueryModuleVersion, while
    // the test's locals still exist.
    image.versionExport = [&](char16_t* buffer, std::uint32_t capacity) {
        capacitySeen = capacity;
        for (std::uint32_t i = 0; i < capacity; ++i) {
            // Each character is examined before it is overwritten; in the other order the check
            // would see only the "v" just written.
            bufferWasZero = bufferWasZero && buffer[i] == u'\0';
            buffer[i] = u'v';  // fills the whole buffer, no terminator
        }
    };
    Install(u"long.dll", std::move(image));
    // QueryModuleVersion takes a handle, so the file is loaded directly here, without the choice
    // and the checks of LoadLanguageModule.
    ModuleRef module(modules, modules.LoadModule(std::u16string(kFolder) + u"long.dll"));

    // No zero ends the text, so the length has to come from the capacity that was passed on: 255
    // characters, no more and no fewer.
    EXPECT_EQ(languageModule.QueryModuleVersion(module.Get()), std::u16string(255, u'v'));
    EXPECT_EQ(capacitySeen, 255u);
    EXPECT_TRUE(bufferWasZero);
}

TEST_F(LanguageModuleTest, VersionStopsAtTheFirstZero) {
    FakeModuleImage image;
    image.versionExport = [](char16_t* buffer, std::uint32_t) {
        // The length is given explicitly because a view made from the bare literal would end at
        // the embedded zero. std::size counts the terminator, so 1 is taken off, and 5 is added
        // for the zero and the four letters of "junk".
        std::u16string_view text(FW_U16(FW_MODULE_VERSION "\0junk"),
                                 std::size(FW_MODULE_VERSION) - 1 + 5);
        std::copy(text.begin(), text.end(), buffer);
    };
    Install(u"junk.dll", std::move(image));
    ModuleRef module(modules, modules.LoadModule(std::u16string(kFolder) + u"junk.dll"));
    EXPECT_EQ(languageModule.QueryModuleVersion(module.Get()), FW_U16(FW_MODULE_VERSION));
}

TEST(ModuleTextLoader, MissingTextIsReportedOnEveryRequestAndAnsweredEmpty) {
    FakeModules modules;
    FakeMessageBox messages;
    CModuleTextLoader texts{modules, messages};
    modules.ownImage.strings = {{10017, u"own"}};
    FakeModuleImage image;
    image.strings = {{10017, u"Anwendung"}};
    modules.AddFile(modules.ExecutableFolder() + u"m.dll", image);

    EXPECT_EQ(texts.LoadText(10017), u"own") << "the program's own file before a module is set";
    ModuleRef module(modules, modules.LoadModule(modules.ExecutableFolder() + u"m.dll"));
    // Text 10017 exists in the program's own image and in the module with different wording, so
    // the answer tells which of them was read.
    modules.SetResourceModule(module.Get());
    EXPECT_EQ(texts.LoadText(10017), u"Anwendung");
    EXPECT_TRUE(messages.shown.empty());

    // Asking twice for the same missing text must give two messages: the loader does not remember
    // that it has already reported it.
    EXPECT_EQ(texts.LoadText(10023), u"");
    EXPECT_EQ(texts.LoadText(10023), u"");
    // The largest 32-bit number shows that the id is printed without a sign; read as a signed
    // number it would appear as -1.
    EXPECT_EQ(texts.LoadText(4294967295u), u"");
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, u"Unable to load string from stringtable!\nId: 10023");
    EXPECT_EQ(messages.shown[1].text, messages.shown[0].text);
    EXPECT_EQ(messages.shown[2].text, u"Unable to load string from stringtable!\nId: 4294967295");
    EXPECT_EQ(messages.shown[0].style, kErrorOk);
}

}  // namespace
