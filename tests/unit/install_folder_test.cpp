// Where the installers may put the agent: the folder's written form, what counts as below the
// program files folder, and the ruling with and without the administrator's explicit choice.
#include <gtest/gtest.h>

#include <optional>
#include <string>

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

TEST(InstallFolder, TheAutostartCommandIsTheQuotedPathInAsciiUpperCase) {
    EXPECT_EQ(AutostartCommand(u"C:\\Program Files\\Flinkwerk Agent\\prg517u.exe"),
              u"\"C:\\PROGRAM FILES\\FLINKWERK AGENT\\PRG517U.EXE\"");
    EXPECT_EQ(AutostartCommand(u"D:\\\u00e9t\u00e9\\prg517u.exe"),
              u"\"D:\\\u00e9T\u00e9\\PRG517U.EXE\"");
}

}  // namespace
