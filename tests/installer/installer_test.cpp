// The installer on a machine of its own: every test runs in a fresh Wine prefix (see
// fresh-prefix.sh), installs silently as an administrator's deployment would, and looks at the
// result from outside: files, registry, the running agent.
#include "installer/installer_support.h"

#include <tlhelp32.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"
#include "support/window_probe.h"

using namespace installer_test;
using platform::win32::ScopedKernelHandle;

namespace {

constexpr wchar_t kUninstallKey[] = FW_WIDE(FW_UNINSTALL_KEY);

ULONGLONG FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The bytes of the files below `folder` (with a trailing backslash), subfolders included.
ULONGLONG FolderBytes(const std::wstring& folder) {
    ULONGLONG total = 0;
    WIN32_FIND_DATAW found{};
    const platform::win32::ScopedFindHandle find(::FindFirstFileW((folder + L"*").c_str(), &found));
    if (!find) {
        return 0;
    }
    do {
        const std::wstring name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != L"." && name != L"..") {
                total += FolderBytes(folder + name + L"\\");
            }
        } else {
            total += (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (::FindNextFileW(find.Get(), &found));
    return total;
}

std::wstring SetupPath() {
    return TestFolder() + L"..\\installer\\prg517u-setup.exe";
}

std::optional<DWORD> RunSetup(const std::wstring& options = L"", DWORD* processId = nullptr) {
    return RunToEnd(L"\"" + SetupPath() + L"\" /S" + options, 120000, processId);
}

// Installs and waits for the agent that the installer starts, which the desktop's shell starts
// for it, not the installer itself.
RunningAgent InstallAndWaitForAgent() {
    DWORD setup = 0;
    const std::optional<DWORD> exitCode = RunSetup(L"", &setup);
    EXPECT_EQ(exitCode, std::optional<DWORD>(0)) << "silent install";
    std::optional<RunningAgent> agent = WaitForAgent();
    EXPECT_TRUE(agent.has_value()) << "the installer did not start the agent";
    if (!agent) {
        return RunningAgent{};
    }
    const std::optional<DWORD> parent = ParentProcessId(agent->id);
    EXPECT_TRUE(parent.has_value());
    EXPECT_NE(parent, std::optional<DWORD>(setup)) << "the agent is the installer's child";
    EXPECT_EQ(parent ? ProgramName(*parent) : std::nullopt,
              std::optional<std::wstring>(L"explorer.exe"))
        << "the desktop's shell did not start the agent";
    return std::move(*agent);
}

// An agent that runs from another folder than the program folder: the one built beside the tests.
RunningAgent StartAgentOfAnotherFolder() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + TestFolder() + L"prg517u.exe\" manuell";
    EXPECT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &info));
    ScopedKernelHandle thread(info.hThread), process(info.hProcess);
    std::optional<RunningAgent> agent = WaitForAgent();
    EXPECT_TRUE(agent.has_value()) << "the agent of the other folder did not start";
    return agent ? std::move(*agent) : RunningAgent{};
}

TEST(Installer,
     SilentInstallStopsAnAgentOfAnotherFolderPutsTheFilesAndStartsItsOwnThroughTheShell) {
    ASSERT_TRUE(Exists(SetupPath())) << "the installer was not built";
    ASSERT_FALSE(Exists(ProgramFolder())) << "not a fresh machine";
    // Nothing is installed that could stop it: the installer sets its stop event itself.
    const RunningAgent other = StartAgentOfAnotherFolder();
    ASSERT_TRUE(other.process);

    const RunningAgent agent = InstallAndWaitForAgent();
    EXPECT_EQ(::WaitForSingleObject(other.process.Get(), 0), WAIT_OBJECT_0)
        << "the agent of the other folder still runs";

    for (const wchar_t* file : kProductFiles) {
        EXPECT_TRUE(Exists(ProgramFolder() + file)) << "missing: " << file;
    }
    EXPECT_TRUE(Exists(ProgramFolder() + L"uninstall.exe"));
    EXPECT_FALSE(Exists(ProgramFolder() + L"prg517u_sample.exe"));
    EXPECT_TRUE(SameFile(agent.image, ProgramFolder() + L"prg517u.exe")) << agent.image;

    // The automatic start, written by the installer as the agent's own "regserver" writes it:
    // quoted and in upper case.
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue());

    const std::wstring folder = ProgramFolder().substr(0, ProgramFolder().size() - 1);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"),
              FW_WIDE(FW_PRODUCT_NAME));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), FW_WIDE(FW_VERSION));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), FW_WIDE(FW_PUBLISHER));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"),
              ProgramFolder() + L"prg517u.exe,0");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), folder);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
              L"\"" + ProgramFolder() + L"uninstall.exe\"");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"),
              L"\"" + ProgramFolder() + L"uninstall.exe\" /S");
    // In KB, what the installed files take (measured before the uninstaller was written, so
    // at most the whole folder).
    const ULONGLONG programs = FileBytes(ProgramFolder() + L"prg517u.exe") +
                               FileBytes(ProgramFolder() + L"prg517u-check.exe");
    const DWORD estimated =
        ReadNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize").value_or(0);
    EXPECT_GE(estimated, programs / 1024) << "less than the agent and the check tool";
    EXPECT_LE(estimated, FolderBytes(ProgramFolder()) / 1024 + 1) << "more than the folder";

    // The installer describes itself.
    DWORD ignored = 0;
    std::vector<BYTE> version(::GetFileVersionInfoSizeW(SetupPath().c_str(), &ignored));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(::GetFileVersionInfoW(SetupPath().c_str(), 0, static_cast<DWORD>(version.size()),
                                      version.data()));
    wchar_t* product = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\StringFileInfo\\040904b0\\ProductVersion",
                                 reinterpret_cast<void**>(&product), &length));
    EXPECT_EQ(std::wstring(product), FW_WIDE(FW_VERSION));
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(::VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwProductVersionMS,
              static_cast<DWORD>((FW_VERSION_MAJOR << 16) | FW_VERSION_MINOR));
    platform::win32::ScopedModule setup(
        ::LoadLibraryExW(SetupPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(setup);
    EXPECT_NE(::FindResourceW(setup.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
}

TEST(Installer, UpgradeStopsTheRunningAgentFirstKeepsSettingsAndEntriesAndGivesUpOnOneThatStays) {
    const RunningAgent before = InstallAndWaitForAgent();
    ASSERT_TRUE(before.process);
    PutUserSettings(1);
    PutOtherVendorsEntries();

    ASSERT_EQ(RunSetup(), std::optional<DWORD>(0)) << "silent upgrade";

    // The installer returned only after the old agent had gone; a new one runs.
    EXPECT_EQ(::WaitForSingleObject(before.process.Get(), 0), WAIT_OBJECT_0);
    const std::optional<RunningAgent> after = WaitForAgent();
    ASSERT_TRUE(after.has_value()) << "no agent after the upgrade";
    EXPECT_NE(after->id, before.id);
    EXPECT_EQ(probe::TopLevelWindows(kAgentClass, before.id).size(), 0u);

    ExpectUserSettings(1);
    ExpectOtherVendorsEntries();
    EXPECT_TRUE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());

    // An agent that does not go (here: its single-instance mutex stays, held by this test) makes
    // the installer give up after its time limit, with its own exit code, before any file.
    const ScopedKernelHandle hung(::CreateMutexW(nullptr, FALSE, kAgentMutex));
    ASSERT_TRUE(hung);
    ::DeleteFileW((ProgramFolder() + L"prg517u-check.exe").c_str());
    EXPECT_EQ(RunSetup(L" /AGENTSTOPWAIT=2"), std::optional<DWORD>(3));
    EXPECT_FALSE(Exists(ProgramFolder() + L"prg517u-check.exe")) << "a file was replaced";
    EXPECT_TRUE(Exists(ProgramFolder() + L"prg517u.exe"));
}

TEST(Installer, SilentUninstallStopsTheAgentAndRemovesItButLeavesLauncherEntries) {
    const RunningAgent agent = InstallAndWaitForAgent();
    ASSERT_TRUE(agent.process);
    PutOtherVendorsEntries();
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, kProfileKey)) << "the agent made no profile";
    PutRememberedChoice();

    // As Add/Remove Programs would: the quiet command line of the entry.
    const std::optional<std::wstring> quiet =
        ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    ASSERT_TRUE(quiet.has_value());
    ASSERT_EQ(RunToEnd(*quiet), std::optional<DWORD>(0));
    // The uninstaller goes on from a copy of itself, so that it can delete its own file: wait
    // for the folder to go.
    EXPECT_TRUE(probe::WaitFor([] { return !Exists(ProgramFolder()); }, 60000))
        << "the program folder is still there";

    EXPECT_EQ(::WaitForSingleObject(agent.process.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(::FindWindowW(kAgentClass, nullptr), nullptr);
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProfileKey));
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue).has_value())
        << "the machine's default language stayed";
    ExpectOtherVendorsEntries();
}

std::wstring ProgramFilesFolder() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"ProgramFiles", folder, MAX_PATH);
    return folder;
}

std::wstring ShortName(const std::wstring& path) {
    wchar_t name[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(path.c_str(), name, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(name, length) : path;
}

// Nothing of the agent on the machine: no files in `folder` (with a trailing backslash) or the
// default program folder, no automatic start, no entry, no default language.
void ExpectNothingInstalled(const std::wstring& folder) {
    EXPECT_FALSE(Exists(folder + L"prg517u.exe"));
    EXPECT_FALSE(Exists(ProgramFolder()));
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue).has_value());
}

// The program folder must be one that only administrators may change: below the program files
// folder, or one that the administrator asks for and the setup then protects. A folder at the
// root of a drive is one that every user may fill with files of his own.
TEST(Installer, AFolderOutsideTheProgramFilesIsRefusedUnlessAskedForAndThenProtected) {
    const std::wstring evil = ProgramFilesFolder() + L" Evil";
    ASSERT_TRUE(::CreateDirectoryW(evil.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Occupied", nullptr));
    {
        const ScopedKernelHandle file(::CreateFileW(L"C:\\Occupied\\notes.txt", GENERIC_WRITE, 0,
                                                    nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
    }
    const struct {
        std::wstring options;
        std::wstring folder;  // where nothing may appear
    } refused[] = {
        {L" /D=C:\\Agent", L"C:\\Agent\\"},
        {L" /D=" + evil + L"\\Agent", evil + L"\\Agent\\"},
        {L" /D=" + ProgramFilesFolder() + L"\\..\\Agent", L"C:\\Agent\\"},
        {L" /D=" + ShortName(evil) + L"\\Agent", evil + L"\\Agent\\"},
        // Asked for, but the folder holds files that would lose their rights.
        {L" /ALLOWANYFOLDER /D=C:\\Occupied", L"C:\\Occupied\\"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.options.begin(), c.options.end()));
        EXPECT_EQ(RunSetup(c.options), std::optional<DWORD>(6));
        ExpectNothingInstalled(c.folder);
    }
    EXPECT_TRUE(Exists(L"C:\\Occupied\\notes.txt"));

    // Asked for: the folder is protected and holds the installation; the agent runs from there.
    const std::wstring folder = L"C:\\Agent\\";
    ASSERT_EQ(RunSetup(L" /ALLOWANYFOLDER /D=C:\\Agent"), std::optional<DWORD>(0));
    for (const wchar_t* file : kProductFiles) {
        EXPECT_TRUE(Exists(folder + file)) << "missing: " << file;
    }
    EXPECT_FALSE(Exists(ProgramFolder()));
    ExpectProtectedFolder(L"C:\\Agent");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue(folder));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"),
              std::optional<std::wstring>(L"C:\\Agent"));
    const std::optional<RunningAgent> agent = WaitForAgent();
    ASSERT_TRUE(agent.has_value()) << "the installer did not start the agent";
    EXPECT_TRUE(SameFile(agent->image, folder + L"prg517u.exe")) << agent->image;

    // An upgrade into the installed folder is judged as well: refused without the switch,
    // before the running agent is stopped.
    EXPECT_EQ(RunSetup(), std::optional<DWORD>(6));
    EXPECT_EQ(::WaitForSingleObject(agent->process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the refused setup stopped the agent";
}

// The setup's window of a process.
HWND SetupWindow(DWORD processId) {
    for (HWND window : probe::TopLevelWindows(L"#32770", processId)) {
        if (::IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

std::wstring TextOf(HWND window) {
    wchar_t text[256] = {};
    const int length = ::GetWindowTextW(window, text, 256);
    return std::wstring(text, length > 0 ? length : 0);
}

// The first visible control of the setup's window, at any depth, that `wanted` accepts (the
// welcome and finish pages are made at run time, in a dialog of their own, without fixed ids).
HWND FindOnPage(HWND setup, const std::function<bool(HWND)>& wanted) {
    struct Search {
        const std::function<bool(HWND)>* wanted;
        HWND found = nullptr;
    } search{&wanted};
    ::EnumChildWindows(
        setup,
        [](HWND child, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            if (::IsWindowVisible(child) && (*s->wanted)(child)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool IsFolderField(HWND window) {
    return ::GetDlgCtrlID(window) == 1019;
}

bool IsCheckBox(HWND window) {
    const auto type = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) & BS_TYPEMASK;
    return probe::ClassName(window) == L"Button" &&
           (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
}

// build/windows/bin -> build/windows/screenshots, where the README's pictures are taken from.
void Screenshot(HWND window, const std::wstring& name) {
    const std::wstring folder = TestFolder() + L"..\\screenshots\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    RECT area{};
    ::GetWindowRect(window, &area);
    ::Sleep(500);  // let the page paint before the picture is taken
    EXPECT_TRUE(probe::SaveScreenshot(area, folder + name)) << "screenshot " << name;
}

// The setup as a user runs it, in a language given on its command line: welcome page, folder,
// progress, finish page with the agent's start. Pictures of the welcome and finish pages go to
// the screenshots folder. The second run is an upgrade over the first.
TEST(Installer, InteractiveSetupShowsItsPagesInTheChosenLanguageAndStartsTheAgentFromItsEnd) {
    struct Case {
        const wchar_t* code;
        const wchar_t* welcomeTitle;  // the welcome page's title starts so
        const wchar_t* runText;       // the finish page's box that starts the agent
    };
    const std::wstring name = FW_WIDE(FW_PRODUCT_NAME " " FW_VERSION);
    const Case cases[] = {
        {L"JPN", L"", L" \u3092\u5b9f\u884c(&R)"},
        {L"FRA", L"Bienvenue dans le programme d'installation de ", L"Lancer "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::wstring commandLine = L"\"" + SetupPath() + L"\" /LANGUAGE=" + c.code;
        ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &info))
            << "error " << ::GetLastError();
        ScopedKernelHandle thread(info.hThread), process(info.hProcess);

        HWND setup = nullptr;
        HWND welcome = nullptr;
        ASSERT_TRUE(probe::WaitFor(
            [&] {
                setup = SetupWindow(info.dwProcessId);
                return setup != nullptr &&
                       (welcome = FindOnPage(setup, [&](HWND control) {
                            return TextOf(control).find(name) != std::wstring::npos;
                        })) != nullptr;
            },
            60000))
            << "no welcome page that names product and version";
        const std::wstring title = TextOf(welcome);
        EXPECT_EQ(title.rfind(c.welcomeTitle, 0), 0u) << "welcome page: " << title.size();
        Screenshot(setup, std::wstring(L"installer_welcome_") + c.code + L".bmp");

        // Next to the folder page (its folder field, 1019), then Install.
        ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
        ASSERT_TRUE(probe::WaitFor([&] { return FindOnPage(setup, IsFolderField) != nullptr; }))
            << "no folder page";
        ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
        // The finish page: its box that starts the agent (the one that names the product, beside
        // the README's), checked.
        HWND run = nullptr;
        ASSERT_TRUE(probe::WaitFor(
            [&] {
                return FindOnPage(setup, IsFolderField) == nullptr &&
                       (run = FindOnPage(setup, [&](HWND control) {
                            return IsCheckBox(control) &&
                                   TextOf(control).find(name) != std::wstring::npos;
                        })) != nullptr;
            },
            120000))
            << "no finish page";
        EXPECT_EQ(TextOf(run),
                  c.code == std::wstring(L"JPN") ? name + c.runText : c.runText + name);
        EXPECT_EQ(::SendMessageW(run, BM_GETCHECK, 0, 0), BST_CHECKED);
        Screenshot(setup, std::wstring(L"installer_finish_") + c.code + L".bmp");

        ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
        ASSERT_EQ(::WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);
        DWORD exitCode = 1;
        ::GetExitCodeProcess(process.Get(), &exitCode);
        EXPECT_EQ(exitCode, 0u);
        const std::optional<RunningAgent> agent = WaitForAgent();
        ASSERT_TRUE(agent.has_value()) << "the finish page did not start the agent";
        EXPECT_TRUE(SameFile(agent->image, ProgramFolder() + L"prg517u.exe")) << agent->image;
    }
    // The first setup's language became the user's; the second did not replace it.
    ExpectSelection(L"Japanese", L"JPN");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue),
              std::optional<std::wstring>(L"FRA"));
}

// An administrator's silent install in French: the installing user's first agent speaks French,
// and every other user's agent starts in French from the machine's default.
TEST(Installer, SilentInstallWithALanguageIsTheUsersFirstLanguageAndTheMachinesDefault) {
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kProfileKey)) << "not a fresh machine";
    ASSERT_EQ(RunSetup(L" /LANGUAGE=fra"), std::optional<DWORD>(0));

    ExpectSelection(L"French", L"FRA");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue),
              std::optional<std::wstring>(L"FRA"));
    const std::optional<RunningAgent> agent = WaitForAgent();
    ASSERT_TRUE(agent.has_value()) << "the installer did not start the agent";
    const std::vector<std::wstring> menu = AgentTexts(agent->id);
    ASSERT_EQ(menu.size(), 2u) << "the tray menu did not open";
    EXPECT_EQ(menu[0], L"&D\u00e9marrer");
    EXPECT_EQ(menu[1], L"&Masquer");
}

// A language the user chose before stays, whatever the setup's language; a /LANGUAGE= of no
// module changes nothing at all.
TEST(Installer, AnExistingChoiceStaysAndAnUnknownLanguageInstallsNothing) {
    PutSelection(L"Italian", L"ITA");

    EXPECT_EQ(RunSetup(L" /LANGUAGE=NLD"), std::optional<DWORD>(5));
    EXPECT_FALSE(Exists(ProgramFolder())) << "installed with an unknown language";
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue).has_value());

    ASSERT_EQ(RunSetup(L" /LANGUAGE=JPN"), std::optional<DWORD>(0));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue),
              std::optional<std::wstring>(L"JPN"));
    const std::optional<RunningAgent> agent = WaitForAgent();
    ASSERT_TRUE(agent.has_value());
    ExpectSelection(L"Italian", L"ITA");
    const std::vector<std::wstring> menu = AgentTexts(agent->id);
    ASSERT_EQ(menu.size(), 2u) << "the tray menu did not open";
    EXPECT_EQ(menu[1], L"&Nascondi");
}

// The folder page refuses a folder outside the program files folder with its reason and stays;
// the finish page's README opens through the desktop's shell, not as this installer's child.
TEST(Installer, TheFolderPageRefusesAFolderOutsideAndTheReadmeOpensThroughTheShell) {
    // A program for text files, as a desktop has one (Wine's prefix has none; and it reads the
    // machine's classes only).
    PutText(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt", L"", L"txtfile");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + SetupPath() + L"\" /LANGUAGE=ENU";
    ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &info))
        << "error " << ::GetLastError();
    ScopedKernelHandle thread(info.hThread), process(info.hProcess);
    HWND setup = nullptr;
    ASSERT_TRUE(
        probe::WaitFor([&] { return (setup = SetupWindow(info.dwProcessId)) != nullptr; }, 60000))
        << "no setup window";
    ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
    HWND field = nullptr;
    ASSERT_TRUE(probe::WaitFor([&] {
        return (field = FindOnPage(setup, IsFolderField)) != nullptr;
    })) << "no folder page";

    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\Agent"));
    ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
    // The refusal: a message box of the setup that names the reason.
    HWND box = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] {
            for (HWND window : probe::TopLevelWindows(L"#32770", info.dwProcessId)) {
                if (window != setup && ::IsWindowVisible(window) &&
                    FindOnPage(window, [](HWND control) {
                        return TextOf(control).find(L"is not below") != std::wstring::npos;
                    }) != nullptr) {
                    box = window;
                    return true;
                }
            }
            return false;
        },
        30000))
        << "no message about the folder";
    ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindow(box); })) << "the message stayed";
    EXPECT_NE(FindOnPage(setup, IsFolderField), nullptr) << "the setup left the folder page";
    EXPECT_FALSE(Exists(L"C:\\Agent"));

    // The default folder, then the finish page with the README's box checked.
    const std::wstring folder = ProgramFolder().substr(0, ProgramFolder().size() - 1);
    ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
    ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
    HWND readme = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] {
            return (readme = FindOnPage(setup, [](HWND control) {
                        return IsCheckBox(control) &&
                               TextOf(control).find(L"Readme") != std::wstring::npos;
                    })) != nullptr;
        },
        120000))
        << "no finish page with the README";
    EXPECT_EQ(::SendMessageW(readme, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    ::SendMessageW(readme, BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(::GetDlgItem(setup, 1), BM_CLICK, 0, 0);
    ASSERT_EQ(::WaitForSingleObject(process.Get(), 60000), WAIT_OBJECT_0);

    // Whatever opens a text file runs as the shell's child.
    std::optional<DWORD> viewer;
    ASSERT_TRUE(probe::WaitFor(
        [&] {
            const ScopedKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
            PROCESSENTRY32W entry{};
            entry.dwSize = sizeof entry;
            for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
                 more = ::Process32NextW(snapshot.Get(), &entry)) {
                if (::CompareStringOrdinal(entry.szExeFile, -1, L"notepad.exe", -1, TRUE) ==
                    CSTR_EQUAL) {
                    viewer = entry.th32ProcessID;
                    return true;
                }
            }
            return false;
        },
        30000))
        << "the README was not opened";
    const std::optional<DWORD> parent = ParentProcessId(*viewer);
    EXPECT_NE(parent, std::optional<DWORD>(info.dwProcessId)) << "opened by the setup itself";
    EXPECT_EQ(parent ? ProgramName(*parent) : std::nullopt,
              std::optional<std::wstring>(L"explorer.exe"))
        << "the desktop's shell did not open the README";
}

}  // namespace
