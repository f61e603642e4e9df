#pragma once
// What the tests of both installers (the setup program and the Windows Installer package) look at
// and do from outside: files, registry values, launcher entries, the running agent, programs run
// to their end. Every test runs in a Wine prefix of its own (fresh-prefix.sh).
#include "platform/win32/win32.h"

#include <optional>
#include <string>
#include <vector>

#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"

namespace installer_test {

inline constexpr wchar_t kAgentClass[] = FW_WIDE(FW_WINDOW_CLASS);
inline constexpr wchar_t kAgentMutex[] = FW_WIDE(FW_MUTEX);
inline constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kUninstallRoot[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr wchar_t kProfileKey[] = FW_WIDE(FW_PROFILE_ROOT);
inline constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\");
// The user's language selection, and the machine's default language (a value of the product's
// key in HKEY_LOCAL_MACHINE) that both installers write.
inline constexpr wchar_t kSelectionKey[] = FW_WIDE(FW_PROFILE_ROOT "\\Landessprache");
inline constexpr wchar_t kMachineKey[] = FW_WIDE(FW_REGISTRY_ROOT);
inline constexpr wchar_t kDefaultLanguageValue[] = L"DefaultLanguage";

// The agent, its check tool, its language modules and the administrative template of its
// policies: what both installers put in the program folder (the setup program adds its
// uninstall.exe).
inline constexpr const wchar_t* kProductFiles[] = {L"prg517u.exe",
                                                   L"prg517u-check.exe",
                                                   L"prg517u_DEU.dll",
                                                   L"prg517u_ENU.dll",
                                                   L"prg517u_FRA.dll",
                                                   L"prg517u_RUS.dll",
                                                   L"prg517u_JPN.dll",
                                                   L"prg517u_PLK.dll",
                                                   L"prg517u_ESP.dll",
                                                   L"prg517u_ITA.dll",
                                                   L"prg517u_CHS.dll",
                                                   L"prg517u_ROM.dll",
                                                   L"prg517u_CSY.dll",
                                                   L"prg517u_ELL.dll",
                                                   L"PolicyDefinitions\\prg517u.admx",
                                                   L"PolicyDefinitions\\de-DE\\prg517u.adml",
                                                   L"PolicyDefinitions\\en-US\\prg517u.adml",
                                                   L"PolicyDefinitions\\fr-FR\\prg517u.adml",
                                                   L"PolicyDefinitions\\ru-RU\\prg517u.adml",
                                                   L"PolicyDefinitions\\ja-JP\\prg517u.adml",
                                                   L"PolicyDefinitions\\pl-PL\\prg517u.adml",
                                                   L"PolicyDefinitions\\es-ES\\prg517u.adml",
                                                   L"PolicyDefinitions\\it-IT\\prg517u.adml",
                                                   L"PolicyDefinitions\\zh-CN\\prg517u.adml",
                                                   L"PolicyDefinitions\\ro-RO\\prg517u.adml",
                                                   L"PolicyDefinitions\\cs-CZ\\prg517u.adml",
                                                   L"PolicyDefinitions\\el-GR\\prg517u.adml"};

// The folder of the running test program, with a trailing backslash.
std::wstring TestFolder();
// "C:\Program Files\Flinkwerk Agent\", the default program folder of both installers.
std::wstring ProgramFolder();
bool Exists(const std::wstring& path);

// Runs a command line to its end; its exit code, or nothing when it did not start or end. The
// started process's id goes to `processId` when given.
std::optional<DWORD> RunToEnd(std::wstring commandLine, DWORD milliseconds = 120000,
                              DWORD* processId = nullptr);

// The process that started a process, and the file name of a process's program ("explorer.exe"),
// from the system's list of processes; nothing when the process is not in it.
std::optional<DWORD> ParentProcessId(DWORD processId);
std::optional<std::wstring> ProgramName(DWORD processId);

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& key, const wchar_t* name);
std::optional<DWORD> ReadNumber(HKEY root, const std::wstring& key, const wchar_t* name);
bool KeyExists(HKEY root, const std::wstring& key);
void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value);
void PutNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value);
// A launcher entry as another vendor's installer writes it.
void PutEntry(HKEY root, const std::wstring& key, const std::wstring& name);

// What neither an upgrade nor a removal may touch: a launcher entry of the machine and one of the
// user, written by other vendors. Put writes them; Expect checks (as test expectations) that
// they are still there.
void PutOtherVendorsEntries();
void ExpectOtherVendorsEntries();
// What an upgrade keeps of the user's settings: the French language module and the automatic
// start switched to `autorun`.
void PutUserSettings(DWORD autorun);
// A choice the user made once in the chooser, below the profile: the removal takes it too.
void PutRememberedChoice();
void ExpectUserSettings(DWORD autorun);

// The automatic start that the agent's "regserver" writes for a program folder (with a trailing
// backslash; the default one unless given): the quoted executable's path in upper case.
std::wstring ExpectedRunValue(const std::wstring& folder = ProgramFolder());

// Checks (as test expectations) that `folder` has the rights of the program files folder, as far
// as the system shows them: owned by the administrators, no rights from the folder above, full
// rights for the administrators and the system, and no right to change anything for anyone else.
// Under Wine, which keeps no such rights, nothing is checked.
void ExpectProtectedFolder(const std::wstring& folder);

// The running agent: its process, found through its main window.
struct RunningAgent {
    DWORD id = 0;
    platform::win32::ScopedKernelHandle process;
    std::wstring image;
};
std::optional<RunningAgent> WaitForAgent();

bool SameFile(const std::wstring& a, const std::wstring& b);

// The user's language selection, as the properties dialog writes it for a module code ("FRA"):
// Put writes it, Expect checks (as test expectations) that the selection names that module.
void PutSelection(const std::wstring& name, const std::wstring& code);
void ExpectSelection(const std::wstring& name, const std::wstring& code);

// The running agent's texts: its tray menu is opened (the test plays the shell and passes the
// click on) and closed, then its window is brought to the front (its controls come with its
// first show), the texts of its Start and Hide buttons are read, and it is hidden again; empty
// when no menu opened.
std::vector<std::wstring> AgentTexts(DWORD processId);

}  // namespace installer_test
