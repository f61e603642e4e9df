// The installer on a machine of its own: every test runs in a fresh Wine prefix (see
// fresh-prefix.sh), installs silently as an administrator's deployment would, and looks at the
// result from outside: files, registry, the running agent.
#include "platform/win32/win32.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"
#include "support/window_probe.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kAgentClass[] = L"PRG_517_WNDCLASS";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\FlinkwerkAgent";
constexpr wchar_t kProfileKey[] = L"SOFTWARE\\VARNEKIS\\Vazezoze\\2.0";
constexpr wchar_t kLauncherKey[] = L"SOFTWARE\\VARNEKIS\\Vazezoze\\";

const wchar_t* const kInstalledFiles[] = {
    L"prg517u.exe",     L"prg517u-check.exe", L"uninstall.exe",   L"prg517u_DEU.dll",
    L"prg517u_ENU.dll", L"prg517u_FRA.dll",   L"prg517u_RUS.dll", L"prg517u_JPN.dll",
    L"prg517u_PLK.dll", L"prg517u_ESP.dll",   L"prg517u_ITA.dll", L"prg517u_CHS.dll",
    L"prg517u_ROM.dll", L"prg517u_CSY.dll",   L"prg517u_ELL.dll"};

std::wstring TestFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring SetupPath() {
    return TestFolder() + L"..\\installer\\prg517u-setup.exe";
}

std::wstring ProgramFolder() {
    wchar_t programFiles[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
    return std::wstring(programFiles) + L"\\Flinkwerk Agent\\";
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a command line to its end; its exit code, or nothing when it did not start or end.
std::optional<DWORD> RunToEnd(std::wstring commandLine, DWORD milliseconds = 120000) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    ScopedKernelHandle process(info.hProcess);
    if (::WaitForSingleObject(process.Get(), milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

std::optional<DWORD> RunSetup() {
    return RunToEnd(L"\"" + SetupPath() + L"\" /S");
}

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

std::optional<DWORD> ReadNumber(HKEY root, const std::wstring& key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey opened(raw);
    return true;
}

void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void PutNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
}

// A launcher entry as another vendor's installer writes it.
void PutEntry(HKEY root, const std::wstring& key, const std::wstring& name) {
    PutText(root, kLauncherKey + key, L"Name", name);
    PutText(root, kLauncherKey + key, L"Prog", L"C:\\Vendor\\viewer.exe");
    PutText(root, kLauncherKey + key, L"Files", L"<1>*.jpg;");
    PutNumber(root, kLauncherKey + key, L"Activ", 1);
}

// The running agent: its process, found through its main window.
struct RunningAgent {
    DWORD id = 0;
    ScopedKernelHandle process;
    std::wstring image;
};

std::optional<RunningAgent> WaitForAgent() {
    HWND window = nullptr;
    if (!probe::WaitFor([&] { return (window = ::FindWindowW(kAgentClass, nullptr)) != nullptr; },
                        30000)) {
        return std::nullopt;
    }
    RunningAgent agent;
    ::GetWindowThreadProcessId(window, &agent.id);
    agent.process.Reset(
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, agent.id));
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (agent.process && ::QueryFullProcessImageNameW(agent.process.Get(), 0, image, &size)) {
        agent.image.assign(image, size);
    }
    return agent;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Installs and waits for the agent that the installer starts.
RunningAgent InstallAndWaitForAgent() {
    const std::optional<DWORD> exitCode = RunSetup();
    EXPECT_EQ(exitCode, std::optional<DWORD>(0)) << "silent install";
    std::optional<RunningAgent> agent = WaitForAgent();
    EXPECT_TRUE(agent.has_value()) << "the installer did not start the agent";
    return agent ? std::move(*agent) : RunningAgent{};
}

TEST(Installer, SilentInstallPutsTheFilesRegistersTheAgentAndStartsIt) {
    ASSERT_TRUE(Exists(SetupPath())) << "the installer was not built";
    ASSERT_FALSE(Exists(ProgramFolder())) << "not a fresh machine";

    const RunningAgent agent = InstallAndWaitForAgent();

    for (const wchar_t* file : kInstalledFiles) {
        EXPECT_TRUE(Exists(ProgramFolder() + file)) << "missing: " << file;
    }
    EXPECT_FALSE(Exists(ProgramFolder() + L"prg517u_sample.exe"));
    EXPECT_TRUE(SameFile(agent.image, ProgramFolder() + L"prg517u.exe")) << agent.image;

    // The automatic start, written by the agent's own "regserver": quoted and in upper case.
    std::wstring expected = L"\"" + ProgramFolder() + L"prg517u.exe\"";
    ::CharUpperW(expected.data());
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), expected);

    const std::wstring folder = ProgramFolder().substr(0, ProgramFolder().size() - 1);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName"), L"Flinkwerk Agent");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion"), L"2.00");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher"), L"Flinkwerk");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayIcon"),
              ProgramFolder() + L"prg517u.exe,0");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), folder);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString"),
              L"\"" + ProgramFolder() + L"uninstall.exe\"");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"),
              L"\"" + ProgramFolder() + L"uninstall.exe\" /S");
    // In KB: the agent and the check tool alone are over a megabyte each.
    EXPECT_GT(ReadNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize").value_or(0), 2000u);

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
    EXPECT_EQ(std::wstring(product), L"2.00");
    platform::win32::ScopedModule setup(
        ::LoadLibraryExW(SetupPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(setup);
    EXPECT_NE(::FindResourceW(setup.Get(), MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
}

TEST(Installer, UpgradeStopsTheRunningAgentFirstKeepsSettingsAndEntriesAndGivesUpOnOneThatStays) {
    const RunningAgent before = InstallAndWaitForAgent();
    ASSERT_TRUE(before.process);
    PutText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL",
            L"prg517u_FRA.dll");
    PutNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun", 1);
    PutEntry(HKEY_LOCAL_MACHINE, L"FwVendorViewer", L"Viewer");
    PutEntry(HKEY_CURRENT_USER, L"FwUserPlayer", L"Player");

    ASSERT_EQ(RunSetup(), std::optional<DWORD>(0)) << "silent upgrade";

    // The installer returned only after the old agent had gone; a new one runs.
    EXPECT_EQ(::WaitForSingleObject(before.process.Get(), 0), WAIT_OBJECT_0);
    const std::optional<RunningAgent> after = WaitForAgent();
    ASSERT_TRUE(after.has_value()) << "no agent after the upgrade";
    EXPECT_NE(after->id, before.id);
    EXPECT_EQ(probe::TopLevelWindows(kAgentClass, before.id).size(), 0u);

    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"),
              L"prg517u_FRA.dll");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun"),
              1u);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, std::wstring(kLauncherKey) + L"FwVendorViewer", L"Name"),
              L"Viewer");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kLauncherKey) + L"FwUserPlayer", L"Name"),
              L"Player");
    EXPECT_TRUE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());

    // An agent that does not go (here: its single-instance mutex stays, held by this test) makes
    // the installer give up after its time limit, with its own exit code, before any file.
    const ScopedKernelHandle hung(::CreateMutexW(
        nullptr, FALSE, L"Steckwart_517_MUTEX_6EFBDED4_601F_11D1_A89A_0060977B4134"));
    ASSERT_TRUE(hung);
    ::DeleteFileW((ProgramFolder() + L"prg517u-check.exe").c_str());
    EXPECT_EQ(RunSetup(), std::optional<DWORD>(3));
    EXPECT_FALSE(Exists(ProgramFolder() + L"prg517u-check.exe")) << "a file was replaced";
    EXPECT_TRUE(Exists(ProgramFolder() + L"prg517u.exe"));
}

TEST(Installer, SilentUninstallStopsTheAgentAndRemovesItButLeavesLauncherEntries) {
    const RunningAgent agent = InstallAndWaitForAgent();
    ASSERT_TRUE(agent.process);
    PutEntry(HKEY_LOCAL_MACHINE, L"FwVendorViewer", L"Viewer");
    PutEntry(HKEY_CURRENT_USER, L"FwUserPlayer", L"Player");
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
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, std::wstring(kLauncherKey) + L"FwVendorViewer", L"Name"),
              L"Viewer");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kLauncherKey) + L"FwUserPlayer", L"Name"),
              L"Player");
}

}  // namespace
