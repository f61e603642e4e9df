// The installer on a machine of its own: every test runs in a fresh Wine prefix (see
// fresh-prefix.sh), installs silently as an administrator's deployment would, and looks at the
// result from outside: files, registry, the running agent.
#include "installer/installer_support.h"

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

    // The automatic start, written by the agent's own "regserver": quoted and in upper case.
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
    ExpectOtherVendorsEntries();
}

}  // namespace
