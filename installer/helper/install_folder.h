#pragma once
// Where the installers may put the agent. Both installers run with an administrator's rights and
// leave a program that starts at every user's logon, so its folder must be one that only
// administrators may change: below the machine's program files folder, which Windows protects,
// or another folder that the administrator names on purpose and the setup then protects the same
// way. Kept free of the system, so that every ruling here runs in the native tests;
// helper_dll.cpp gives it the real program files folder, the long names and the folder's
// contents.
#include <optional>
#include <string>
#include <string_view>

namespace install_helper {

// The agent's file in the program folder, and the longest of the names installed there.
inline constexpr char16_t kAgentFileName[] = u"prg517u.exe";
inline constexpr std::size_t kLongestInstalledName = sizeof u"prg517u-check.exe" / 2 - 1;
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
    kHoldsTheAgent,  // it holds the agent's program: an earlier installation
    kHoldsOther      // it holds files of something else
};

// The ruling on the folder the installer was given. Keep the numbers: the setup program reads them.
enum class FolderRuling {
    kInstall = 0,            // below the program files folder: protected by Windows
    kInstallAndProtect = 1,  // elsewhere, as the administrator asked: protect it, then install
    kRefuseOutside = 2,      // elsewhere, and nobody asked for that
    kRefuseUnusable = 3,     // no usable folder (see NormalFolder)
    kRefuseOccupied = 4,     // elsewhere, as asked, but the folder holds other files, whose
                             // rights the setup would take away
};

// The ruling for `folder` (as given), with the program files folder `programFiles` (as the
// system names it) and whether the administrator allowed any folder. `contents` tells what the
// folder's normal form holds; it counts only for a folder outside.
FolderRuling RuleOnFolder(std::u16string_view folder, std::u16string_view programFiles,
                          bool allowAnyFolder, FolderContents contents);

// The automatic start for the agent's program at `agentPath`, exactly as the agent's own
// "regserver" writes it: the path quoted and in ASCII upper case.
std::u16string AutostartCommand(std::u16string_view agentPath);

}  // namespace install_helper
