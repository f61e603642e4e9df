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

// An earlier installation is a folder of the agent and the installed folders and files only: one
// planted file, another folder or a link among them, at any depth, makes it a folder of somebody
// else's.
TEST(InstallFolder, OnlyTheAgentAndInstalledPlainFilesMakeAnEarlierInstallation) {
    using C = FolderContents;
    using K = EntryKind;
    const struct {
        const char* what;
        std::vector<FolderEntry> entries;
        FolderContents contents;
    } cases[] = {
        {"nothing", {}, C::kEmpty},
        {"only the folder's own entries", {{u".", K::kOther}, {u"..", K::kOther}}, C::kEmpty},
        {"the agent",
         {{u".", K::kOther}, {u"..", K::kOther}, {u"prg517u.exe", K::kPlainFile}},
         C::kHoldsTheAgent},
        {"the agent in other case, with the README and uninstaller",
         {{u"PRG517U.EXE", K::kPlainFile},
          {u"readme.TXT", K::kPlainFile},
          {u"Uninstall.exe", K::kPlainFile}},
         C::kHoldsTheAgent},
        {"the agent beside a planted file",
         {{u"prg517u.exe", K::kPlainFile},
          {u"prg517u_DEU.dll", K::kPlainFile},
          {u"evil.dll", K::kPlainFile}},
         C::kHoldsOther},
        {"the agent beside a subfolder",
         {{u"prg517u.exe", K::kPlainFile}, {u"prg517u_ENU.dll", K::kFolder}},
         C::kHoldsOther},
        {"the agent as a link or a second name", {{u"prg517u.exe", K::kOther}}, C::kHoldsOther},
        {"installed names without the agent",
         {{u"README.txt", K::kPlainFile}, {u"uninstall.exe", K::kPlainFile}},
         C::kHoldsOther},
        {"a name only like an installed one",
         {{u"prg517u.exe", K::kPlainFile}, {u"prg517u.exe.local", K::kPlainFile}},
         C::kHoldsOther},
        {"a look-alike letter",
         {{u"prg517u.exe", K::kPlainFile}, {u"README.t\u0445t", K::kPlainFile}},
         C::kHoldsOther},
        {"a stream's name",
         {{u"prg517u.exe", K::kPlainFile}, {u"prg517u.exe:x", K::kPlainFile}},
         C::kHoldsOther},
        {"the agent with the template's tree",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\prg517u.admx", K::kPlainFile},
          {u"PolicyDefinitions\\de-DE", K::kFolder},
          {u"PolicyDefinitions\\de-DE\\prg517u.adml", K::kPlainFile},
          {u"policydefinitions\\EN-us", K::kFolder}},
         C::kHoldsTheAgent},
        {"a planted file in the template's folder",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\evil.dll", K::kPlainFile}},
         C::kHoldsOther},
        {"a planted file in a culture's folder",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\fr-FR", K::kFolder},
          {u"PolicyDefinitions\\fr-FR\\prg517u.admx", K::kPlainFile}},
         C::kHoldsOther},
        {"an unknown culture's folder",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\xx-XX", K::kFolder}},
         C::kHoldsOther},
        {"a file named like an installed folder",
         {{u"prg517u.exe", K::kPlainFile}, {u"PolicyDefinitions", K::kPlainFile}},
         C::kHoldsOther},
        {"a file named like a culture's folder",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\ja-JP", K::kPlainFile}},
         C::kHoldsOther},
        {"a folder named like an installed file",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\prg517u.admx", K::kFolder}},
         C::kHoldsOther},
        {"the template's folder as a link",
         {{u"prg517u.exe", K::kPlainFile}, {u"PolicyDefinitions", K::kOther}},
         C::kHoldsOther},
        {"the template's texts as a link",
         {{u"prg517u.exe", K::kPlainFile},
          {u"PolicyDefinitions", K::kFolder},
          {u"PolicyDefinitions\\el-GR", K::kFolder},
          {u"PolicyDefinitions\\el-GR\\prg517u.adml", K::kOther}},
         C::kHoldsOther},
        {"a template only at the top",
         {{u"prg517u.exe", K::kPlainFile}, {u"prg517u.adml", K::kPlainFile}},
         C::kHoldsOther},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContentsOf(c.entries), c.contents) << c.what;
    }
    // Every folder and file that the installers put there, all at once, is still an earlier
    // installation.
    const std::vector<std::u16string> folders = InstalledFolders();
    const std::vector<std::u16string> files = InstalledFiles();
    std::vector<FolderEntry> all;
    for (const std::u16string& path : folders) {
        all.push_back({path, K::kFolder});
    }
    for (const std::u16string& path : files) {
        all.push_back({path, K::kPlainFile});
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

// What an installer puts into the program folder, as paths relative to it, parts joined by a
// backslash.
struct Layout {
    std::set<std::string> folders;
    std::set<std::string> files;
};

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "\\" + name;
}

// The setup's layout: each File into the folder of the SetOutPath before it, under the name of
// its source (or its /oname), and the uninstaller that it writes.
Layout SetupLayout(const std::string& script) {
    Layout layout;
    const std::regex outPath(R"re(^\s*SetOutPath "\$INSTDIR(?:\\([^"]+))?"\s*$)re");
    const std::regex file(
        R"re(^\s*File "(?:\$\{FW_BIN\}|\$\{FW_POLICIES\})\\(?:[^"]*\\)?([^"\\]+)")re");
    const std::regex renamed(R"re(^\s*File "/oname=([^"$]+)")re");
    const std::regex uninstaller(R"re(WriteUninstaller "\$INSTDIR\\([^"]+)")re");
    std::istringstream lines(script);
    std::string folder;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, outPath)) {
            folder = match[1].str();
            if (!folder.empty()) {
                layout.folders.insert(folder);
            }
        } else if (std::regex_search(line, match, file) ||
                   std::regex_search(line, match, renamed)) {
            const std::string name = match[1].str() == "${AGENT}" ? "prg517u.exe" : match[1].str();
            layout.files.insert(Joined(folder, name));
        } else if (std::regex_search(line, match, uninstaller)) {
            layout.files.insert(match[1].str());
        }
    }
    return layout;
}

// The package's layout: each Directory and File below the installation's folder, by its Name.
Layout PackageLayout(const std::string& package) {
    Layout layout;
    const std::regex element(R"re(<(/?)(Directory|File)\b([^>]*)>)re");
    const std::regex name(R"re(\bName="([^"]+)")re");
    const std::regex id(R"re(\bId="([^"]+)")re");
    // The folders open at each point; below the installation's folder, their names.
    std::vector<std::string> open;
    int inside = -1;
    for (std::sregex_iterator at(package.begin(), package.end(), element), end; at != end; ++at) {
        const std::string closing = (*at)[1].str();
        const std::string kind = (*at)[2].str();
        const std::string attributes = (*at)[3].str();
        if (kind == "Directory" && closing == "/") {
            open.pop_back();
            if (static_cast<int>(open.size()) <= inside) {
                inside = -1;
            }
            continue;
        }
        std::smatch match;
        const std::string named =
            std::regex_search(attributes, match, name) ? match[1].str() : std::string();
        std::string path;
        for (std::size_t i = inside < 0 ? open.size() : static_cast<std::size_t>(inside) + 1;
             i < open.size(); ++i) {
            path = Joined(path, open[i]);
        }
        if (kind == "File") {
            layout.files.insert(inside < 0 ? "outside\\" + named : Joined(path, named));
            continue;
        }
        if (inside >= 0) {
            layout.folders.insert(Joined(path, named));
        }
        if (!attributes.ends_with("/")) {
            if (std::regex_search(attributes, match, id) && match[1].str() == "INSTALLDIR") {
                inside = static_cast<int>(open.size());
            }
            open.push_back(named);
        }
    }
    return layout;
}

// A folder or file that an installer adds to the program folder and the list leaves out would
// make every later installation with the switch refuse the folder; one that the list names and
// no installer puts there would let a planted file of that name pass.
TEST(InstallFolder, TheInstalledNamesAreWhatBothInstallersPutIntoTheFolder) {
    Layout listed;
    for (const std::u16string& path : InstalledFolders()) {
        listed.folders.insert(Narrow(path));
    }
    for (const std::u16string& path : InstalledFiles()) {
        listed.files.insert(Narrow(path));
    }
    const std::string setup = ReadAll(std::string(FW_SOURCE_DIR) + "/installer/prg517u.nsi");
    const std::string package = ReadAll(std::string(FW_SOURCE_DIR) + "/installer/prg517u.wxs");
    ASSERT_FALSE(setup.empty());
    ASSERT_FALSE(package.empty());
    const Layout bySetup = SetupLayout(setup);
    EXPECT_EQ(bySetup.folders, listed.folders);
    EXPECT_EQ(bySetup.files, listed.files);
    // The package installs no README and no uninstaller of its own, nothing else either.
    const Layout byPackage = PackageLayout(package);
    EXPECT_FALSE(byPackage.files.empty());
    for (const std::string& path : byPackage.files) {
        EXPECT_TRUE(listed.files.contains(path)) << path;
    }
    EXPECT_TRUE(byPackage.folders.contains("PolicyDefinitions\\el-GR"));
    for (const std::string& path : byPackage.folders) {
        EXPECT_TRUE(listed.folders.contains(path)) << path;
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
