// Where the installers may put the agent: the folder's written form, what counts as below the
// program files folder, and the ruling with and without the administrator's explicit choice.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "helper/install_folder.h"

using namespace install_helper;

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

TEST(InstallFolder, TheNormalFormIsOneSpellingOfAFullFolderPathOrNothing) {
    const std::u16string tooLong = u"C:\\" + std::u16string(kMaxFolderLength - 2, u'a');
    const std::u16string longest = u"C:\\" + std::u16string(kMaxFolderLength - 3, u'a');
    const struct {
        std::u16string path;
        std::optional<std::u16string> normal;
    } cases[] = {
        {u"C:\\Program Files\\Agent", u"C:\\Program Files\\Agent"},
        {u"c:/Program Files//Agent\\\\", u"C:\\Program Files\\Agent"},
        {u"C:\\Program Files\\.\\x\\..\\Agent", u"C:\\Program Files\\Agent"},
        {u"C:\\Program Files\\..\\Evil", u"C:\\Evil"},
        {u"C:\\..\\..\\Program Files\\Agent", u"C:\\Program Files\\Agent"},
        {u"C:\\", u"C:\\"},
        {u"D:\\Apps\\Agent \u00e9t\u00e9", u"D:\\Apps\\Agent \u00e9t\u00e9"},
        {longest, longest},
        // Not a full path of a folder on a drive.
        {u"", std::nullopt},
        {u"Agent", std::nullopt},
        {u"C:Agent", std::nullopt},
        {u"\\Agent", std::nullopt},
        {u"\\\\server\\share\\Agent", std::nullopt},
        {u"\\\\?\\C:\\Program Files\\Agent", std::nullopt},
        {u"\\\\.\\C:\\Agent", std::nullopt},
        {u"1:\\Agent", std::nullopt},
        // Parts that the system would read as something else, or not at all.
        {u"C:\\Program Files\\Agent:stream", std::nullopt},
        {u"C:\\Program Files\\\"Agent\"", std::nullopt},
        {u"C:\\Program Files\\Age*nt", std::nullopt},
        {u"C:\\Program Files\\Agent\tx", std::nullopt},
        {u"C:\\Program Files.\\Agent", std::nullopt},
        {u"C:\\Program Files \\Agent", std::nullopt},
        {u"C:\\Program Files\\Agent.", std::nullopt},
        {u"C:\\Program Files\\NUL", std::nullopt},
        {u"C:\\Program Files\\com1.txt", std::nullopt},
        {u"C:\\Program Files\\Lpt\u00b9", std::nullopt},
        {tooLong, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalFolder(c.path), c.normal) << Narrow(c.path);
    }
    // Names that merely start like a device are names.
    EXPECT_TRUE(NormalFolder(u"C:\\CONSOLE\\COM10\\nul_").has_value());
}

TEST(InstallFolder, BelowMeansInsideByWholePartsNotTheFolderItself) {
    const std::u16string_view root = u"C:\\Program Files";
    const struct {
        std::u16string_view folder;
        bool below;
    } cases[] = {
        {u"C:\\Program Files\\Agent", true},
        {u"C:\\PROGRAM FILES\\Agent", true},
        {u"C:\\program files\\Vendor\\Agent", true},
        {u"C:\\Program Files", false},
        {u"C:\\Program Files Evil", false},
        {u"C:\\Program Files Evil\\Agent", false},
        {u"C:\\Program Filesx\\Agent", false},
        {u"C:\\Program", false},
        {u"D:\\Program Files\\Agent", false},
        {u"C:\\", false},
        // Only ASCII letters compare without case; a look-alike is another name.
        {u"C:\\Program F\u0130les\\Agent", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBelow(c.folder, root), c.below) << Narrow(c.folder);
    }
}

TEST(InstallFolder, TheFoldersAboveAreThoseBetweenTheDriveRootAndTheFolder) {
    const struct {
        std::u16string_view folder;
        std::vector<std::u16string> above;
    } cases[] = {
        {u"C:\\", {}},
        {u"C:\\Agent", {}},
        {u"D:\\Tools\\Agent", {u"D:\\Tools"}},
        {u"C:\\a\\b b\\c\\Agent", {u"C:\\a", u"C:\\a\\b b", u"C:\\a\\b b\\c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldersAbove(c.folder), c.above) << Narrow(c.folder);
    }
}

TEST(InstallFolder, TheRulingRefusesWhatNobodyAskedForAndProtectsOnlyWhatItMayTake) {
    using C = FolderContents;
    using R = FolderRuling;
    const std::u16string_view programFiles = u"C:\\Program Files\\";
    const struct {
        std::u16string_view folder;
        bool allowAny;
        FolderContents contents;
        FolderRuling ruling;
    } cases[] = {
        {u"C:\\Program Files\\Flinkwerk Agent", false, C::kAbsent, R::kInstall},
        // Below it whatever it holds: an upgrade, another product's folder is Windows' business.
        {u"c:\\program files\\Flinkwerk Agent\\", false, C::kHoldsOther, R::kInstall},
        {u"C:\\Program Files\\Flinkwerk Agent", true, C::kHoldsTheAgent, R::kInstall},
        {u"C:\\Program Files\\..\\Agent", false, C::kAbsent, R::kRefuseOutside},
        {u"C:\\Program Files Evil\\Agent", false, C::kAbsent, R::kRefuseOutside},
        {u"C:\\Agent", false, C::kAbsent, R::kRefuseOutside},
        {u"C:\\Program Files", false, C::kHoldsOther, R::kRefuseOutside},
        {u"C:\\Program Files\\Agent:x", true, C::kAbsent, R::kRefuseUnusable},
        {u"Agent", true, C::kAbsent, R::kRefuseUnusable},
        // Asked for: protected, when nothing else is there to lose its rights.
        {u"D:\\Apps\\Agent", true, C::kAbsent, R::kInstallAndProtect},
        {u"D:\\Apps\\Agent", true, C::kEmpty, R::kInstallAndProtect},
        {u"D:\\Apps\\Agent", true, C::kHoldsTheAgent, R::kInstallAndProtect},
        {u"D:\\Apps", true, C::kHoldsOther, R::kRefuseOccupied},
        {u"C:\\Program Files", true, C::kEmpty, R::kRefuseOccupied},
        {u"C:\\", true, C::kEmpty, R::kRefuseOccupied},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RuleOnFolder(c.folder, programFiles, c.allowAny, c.contents), c.ruling)
            << Narrow(c.folder) << (c.allowAny ? " allowed" : "");
    }
    // Without a readable program files folder nothing counts as protected by Windows.
    EXPECT_EQ(RuleOnFolder(u"C:\\Program Files\\Agent", u"", false, C::kAbsent), R::kRefuseOutside);
}

// An earlier installation is a folder of the agent and installed files only: one planted file,
// a subfolder or a link among them makes it a folder of somebody else's.
TEST(InstallFolder, OnlyTheAgentAndInstalledPlainFilesMakeAnEarlierInstallation) {
    using C = FolderContents;
    const struct {
        const char* what;
        std::vector<FolderEntry> entries;
        FolderContents contents;
    } cases[] = {
        {"nothing", {}, C::kEmpty},
        {"only the folder's own entries", {{u".", false}, {u"..", false}}, C::kEmpty},
        {"the agent", {{u".", false}, {u"..", false}, {u"prg517u.exe", true}}, C::kHoldsTheAgent},
        {"the agent in other case, with the README and uninstaller",
         {{u"PRG517U.EXE", true}, {u"readme.TXT", true}, {u"Uninstall.exe", true}},
         C::kHoldsTheAgent},
        {"the agent beside a planted file",
         {{u"prg517u.exe", true}, {u"prg517u_DEU.dll", true}, {u"evil.dll", true}},
         C::kHoldsOther},
        {"the agent beside a subfolder",
         {{u"prg517u.exe", true}, {u"prg517u_ENU.dll", false}},
         C::kHoldsOther},
        {"the agent as a link or a second name", {{u"prg517u.exe", false}}, C::kHoldsOther},
        {"installed names without the agent",
         {{u"README.txt", true}, {u"uninstall.exe", true}},
         C::kHoldsOther},
        {"a name only like an installed one",
         {{u"prg517u.exe", true}, {u"prg517u.exe.local", true}},
         C::kHoldsOther},
        {"a look-alike letter",
         {{u"prg517u.exe", true}, {u"README.t\u0445t", true}},
         C::kHoldsOther},
        {"a stream's name", {{u"prg517u.exe", true}, {u"prg517u.exe:x", true}}, C::kHoldsOther},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContentsOf(c.entries), c.contents) << c.what;
    }
    // Every file that the installers put there, all at once, is still an earlier installation.
    std::vector<FolderEntry> all;
    for (const std::u16string_view name : kInstalledFileNames) {
        all.push_back({name, true});
    }
    EXPECT_EQ(ContentsOf(all), C::kHoldsTheAgent);
}

#if defined(FW_SOURCE_DIR)
std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> names;
    for (std::sregex_iterator at(text.begin(), text.end(), pattern), end; at != end; ++at) {
        names.insert((*at)[1].str() == "${AGENT}" ? "prg517u.exe" : (*at)[1].str());
    }
    return names;
}

// A file that an installer adds to the folder and the list leaves out would make every later
// installation with the switch refuse the folder; one that the list names and no installer puts
// there would let a planted file of that name pass.
TEST(InstallFolder, TheInstalledNamesAreWhatBothInstallersPutIntoTheFolder) {
    std::set<std::string> listed;
    for (const std::u16string_view name : kInstalledFileNames) {
        listed.insert(Narrow(name));
    }
    const std::string setup = ReadAll(std::string(FW_SOURCE_DIR) + "/installer/prg517u.nsi");
    const std::string package = ReadAll(std::string(FW_SOURCE_DIR) + "/installer/prg517u.wxs");
    ASSERT_FALSE(setup.empty());
    ASSERT_FALSE(package.empty());
    std::set<std::string> bySetup =
        Matches(setup, std::regex(R"re(\n\s*File "\$\{FW_BIN\}\\([^"]+)")re"));
    bySetup.merge(Matches(setup, std::regex(R"re(\n\s*File "/oname=([^"$]+)")re")));
    bySetup.merge(Matches(setup, std::regex(R"re(WriteUninstaller "\$INSTDIR\\([^"]+)")re")));
    EXPECT_EQ(bySetup, listed);
    // The package installs no README and no uninstaller of its own, nothing else either.
    const std::set<std::string> byPackage =
        Matches(package, std::regex(R"re(<File [^>]*Name="([^"]+)")re"));
    EXPECT_FALSE(byPackage.empty());
    for (const std::string& name : byPackage) {
        EXPECT_TRUE(listed.contains(name)) << name;
    }
}
#endif

TEST(InstallFolder, TheAutostartCommandIsTheQuotedPathInAsciiUpperCase) {
    EXPECT_EQ(AutostartCommand(u"C:\\Program Files\\Flinkwerk Agent\\prg517u.exe"),
              u"\"C:\\PROGRAM FILES\\FLINKWERK AGENT\\PRG517U.EXE\"");
    EXPECT_EQ(AutostartCommand(u"D:\\\u00e9t\u00e9\\prg517u.exe"),
              u"\"D:\\\u00e9T\u00e9\\PRG517U.EXE\"");
}

}  // namespace
