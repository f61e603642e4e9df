#pragma once
// Where the installers may put the agent. Both installers run with an administrator's rights and
// leave a program that starts at every user's logon, so its folder must be one that only
// administrators may change: below the machine's program files folder, which Windows protects,
// or another folder that the administrator names on purpose and the setup then protects the same
// way. Kept free of the system, so that every ruling here runs in the native tests;
// helper_dll.cpp gives it the real program files folder, the long names and the folder's
// contents.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace install_helper {

// The agent's file in the program folder, and the longest of the paths installed there (relative
// to the folder).
inline constexpr char16_t kAgentFileName[] = u"prg517u.exe";
inline constexpr std::size_t kLongestInstalledName =
    sizeof u"PolicyDefinitions\\xx-XX\\prg517u.adml" / 2 - 1;
// The agent reads its own path into a buffer of this many characters (NUL included), and so
// does the system for a program of the Run value: every installed file must fit.
inline constexpr std::size_t kPathCapacity = 260;
inline constexpr std::size_t kMaxFolderLength = kPathCapacity - 1 - 1 - kLongestInstalledName;

// The folder in its one written form: "X:\a\b" with an upper-case drive letter, backslashes only,
// no trailing backslash, no empty, "." or ".." part (a ".." takes away the part before it, as
// the system reads it). Nothing when the text is no full path of a folder on a drive, or names
// a part that the system would read differently from what it says: a relative or UNC path, a
// device or "\\?\" path, a character that no file name may hold (a colon of a stream too), a
// part that ends in a dot or blank, a device name (CON, NUL, COM1...), a folder too long for
// the installed files.
std::optional<std::u16string> NormalFolder(std::u16string_view path);

// Whether `folder` lies below `parent` (both normal forms): `parent` is a whole leading part of
// it, and it is not `parent` itself. ASCII letters compare without case, as the file system
// compares them; any other character must be the same, so that a name the file system could
// take for another one is never counted as inside.
bool IsBelow(std::u16string_view folder, std::u16string_view parent);

// What is in a folder that the administrator named outside the program files folder.
enum class FolderContents {
    kAbsent,         // it does not exist: the setup makes it
    kEmpty,          // it exists and holds nothing
    kHoldsTheAgent,  // it holds the agent's program and only installed files: an earlier
                     // installation
    kHoldsOther      // it holds files of something else
};

// Every file that the installers put into the program folder itself: the agent, the check tool,
// the language modules, the README and the setup's uninstaller.
inline constexpr std::array<std::u16string_view, 16> kInstalledFileNames = {
    u"prg517u.exe",     u"prg517u-check.exe", u"prg517u_DEU.dll", u"prg517u_ENU.dll",
    u"prg517u_FRA.dll", u"prg517u_RUS.dll",   u"prg517u_JPN.dll", u"prg517u_PLK.dll",
    u"prg517u_ESP.dll", u"prg517u_ITA.dll",   u"prg517u_CHS.dll", u"prg517u_ROM.dll",
    u"prg517u_CSY.dll", u"prg517u_ELL.dll",   u"README.txt",      u"uninstall.exe",
};

// The administrative template beside them: its folder, the template in it and, in one folder
// per culture, the template's texts.
inline constexpr std::u16string_view kPolicyFolderName = u"PolicyDefinitions";
inline constexpr std::u16string_view kPolicyTemplateName = u"prg517u.admx";
inline constexpr std::u16string_view kPolicyTextsName = u"prg517u.adml";
inline constexpr std::array<std::u16string_view, 12> kPolicyCultures = {
    u"de-DE", u"en-US", u"fr-FR", u"ru-RU", u"ja-JP", u"pl-PL",
    u"es-ES", u"it-IT", u"zh-CN", u"ro-RO", u"cs-CZ", u"el-GR",
};

// The installed layout as paths relative to the program folder, parts joined by a backslash:
// every folder that the installers make in it, and every file that they put there. Nothing else
// belongs there.
std::vector<std::u16string> InstalledFolders();
std::vector<std::u16string> InstalledFiles();

// Whether `path` (relative, as above) is one of the installed folders, or of the installed
// files, as the file system compares names.
bool IsInstalledFolder(std::u16string_view path);
bool IsInstalledFile(std::u16string_view path);

// What an entry of a folder's listing is, as the system shows it.
enum class EntryKind {
    kOther,      // a link of any kind (a symbolic link, a junction, a second name of a file
                 // elsewhere), whose rights would be those of something else, or what cannot
                 // be read
    kPlainFile,  // a file of its own
    kFolder,     // a folder of its own, no link
};

// One entry of the folder's contents, at any depth: its path relative to the folder (parts
// joined by a backslash; "." and ".." of the folder itself may be there or not).
struct FolderEntry {
    std::u16string_view path;
    EntryKind kind;
};

// What an existing folder holds, from the listing of all it holds: an earlier installation only
// when the agent is there and every entry is an installed folder or a plain file at an installed
// path, so that no file of anybody else's gets the folder's rights.
FolderContents ContentsOf(std::span<const FolderEntry> entries);

// The ruling on the folder the installer was given. Keep the numbers: the setup program reads them.
enum class FolderRuling {
    kInstall = 0,            // below the program files folder: protected by Windows
    kInstallAndProtect = 1,  // elsewhere, as the administrator asked: protect it, then install
    kRefuseOutside = 2,      // elsewhere, and nobody asked for that
    kRefuseUnusable = 3,     // no usable folder (see NormalFolder)
    kRefuseOccupied = 4,     // elsewhere, as asked, but the folder holds other files, whose
                             // rights the setup would take away
    kRefuseUserParent = 5,   // elsewhere, as asked, but a folder above it is a user's, who could
                             // rename the protected folder away and put another in its place
};

// The folders above `folder` (a normal form) and below its drive's root, outermost first:
// "C:\a\b\c" gives "C:\a" and "C:\a\b".
std::vector<std::u16string> FoldersAbove(std::u16string_view folder);

// The ruling for `folder` (as given), with the program files folder `programFiles` (as the
// system names it) and whether the administrator allowed any folder. `contents` tells what the
// folder's normal form holds; it counts only for a folder outside.
FolderRuling RuleOnFolder(std::u16string_view folder, std::u16string_view programFiles,
                          bool allowAnyFolder, FolderContents contents);

// The automatic start for the agent's program at `agentPath`, exactly as the agent's own
// "regserver" writes it: the path quoted and in ASCII upper case.
std::u16string AutostartCommand(std::u16string_view agentPath);

}  // namespace install_helper
