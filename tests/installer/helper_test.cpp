// The installers' helper, the one piece of code with which both installers stop a running agent
// (the package's custom action StopAgent and the setup program's FwStopAgent share it) and rule
// on and protect the program folder: its contract against real agents and real folders, once for
// both. Runs in a Wine prefix of its own.
#include <chrono>
#include <cstddef>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "installer/installer_support.h"
#include "platform/win32/scoped_handle.h"

// After the system's own headers, which they need: the control code that makes a junction, the
// owner of a folder.
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

using namespace installer_test;
using platform::win32::ScopedKernelHandle;

namespace {

using StopAgentFunction = int(__stdcall*)(const wchar_t*);
using StartFunction = int(__stdcall*)(const wchar_t*);
using CheckFolderFunction = int(__stdcall*)(const wchar_t*, int, wchar_t*);
using ProtectFolderFunction = int(__stdcall*)(const wchar_t*);

// The helper as the installers carry it, beside the setup program in the build.
class Helper {
public:
    Helper()
        : module_(
              ::LoadLibraryW((TestFolder() + L"..\\installer\\fw_install_helper.dll").c_str())) {
        if (module_) {
            stop = reinterpret_cast<StopAgentFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwStopAgent")));
            start = reinterpret_cast<StartFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwStartThroughShell")));
            stopForPackage = ::GetProcAddress(module_.Get(), "StopAgent");
            checkFolder = reinterpret_cast<CheckFolderFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwCheckInstallFolder")));
            protectFolder = reinterpret_cast<ProtectFolderFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwProtectFolder")));
        }
    }
    StopAgentFunction stop = nullptr;
    StartFunction start = nullptr;
    CheckFolderFunction checkFolder = nullptr;
    ProtectFolderFunction protectFolder = nullptr;
    FARPROC stopForPackage = nullptr;

private:
    platform::win32::ScopedModule module_;
};

// The agent built beside the tests, started as a user starts it.
std::optional<RunningAgent> StartAgent() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + TestFolder() + L"prg517u.exe\" manuell";
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    const ScopedKernelHandle thread(info.hThread), process(info.hProcess);
    return WaitForAgent();
}

enum class AgentState { kNone, kRunning, kNotAnswering };

TEST(InstallHelper, StopsTheAgentOfEveryStateWithinItsWaitAndSaysHowItWent) {
    const Helper helper;
    ASSERT_NE(helper.stop, nullptr) << "FwStopAgent is not exported";
    ASSERT_NE(helper.stopForPackage, nullptr) << "the package's StopAgent is not exported";

    struct Case {
        AgentState state;
        const wchar_t* wait;            // its text of the wait, in seconds
        int result;                     // 0 none ran, 1 it stopped, 2 it is still there
        long long atLeastMs, atMostMs;  // how long the call may take
    };
    const Case cases[] = {
        {AgentState::kNone, L"5", 0, 0, 2000},
        // The stop event, set by the helper itself, whichever folder the agent runs from; the
        // agent looks at the event every 1.5 s.
        {AgentState::kRunning, L"30", 1, 0, 20000},
        // Its window thread does not answer and its mutex stays: given up after the wait, not
        // earlier, and not much later.
        {AgentState::kNotAnswering, L"3", 2, 3000, 9000},
        // A wait that is no number: the default wait.
        {AgentState::kRunning, L"soon", 1, 0, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.state) << ", wait "
                                        << std::string(c.wait, c.wait + std::wcslen(c.wait)));
        std::optional<RunningAgent> agent;
        ScopedKernelHandle hungMutex;
        if (c.state == AgentState::kRunning) {
            agent = StartAgent();
            ASSERT_TRUE(agent.has_value()) << "the agent did not start";
        } else if (c.state == AgentState::kNotAnswering) {
            // An agent that never goes: its single-instance mutex stays, held by this test.
            hungMutex.Reset(::CreateMutexW(nullptr, FALSE, kAgentMutex));
            ASSERT_TRUE(hungMutex);
        }

        const auto began = std::chrono::steady_clock::now();
        const int result = helper.stop(c.wait);
        const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - began)
                                     .count();

        EXPECT_EQ(result, c.result);
        EXPECT_GE(tookMs, c.atLeastMs);
        EXPECT_LE(tookMs, c.atMostMs);
        if (agent) {
            EXPECT_EQ(::WaitForSingleObject(agent->process.Get(), 5000), WAIT_OBJECT_0)
                << "the agent still runs";
        }
        EXPECT_EQ(::FindWindowW(kAgentClass, nullptr), nullptr);
    }
}

// A folder made with the given entries: a name that ends in a backslash is a subfolder, any other
// a file.
void MakeFolder(const std::wstring& folder, std::initializer_list<const wchar_t*> entries) {
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << "cannot make the folder";
    for (const std::wstring entry : entries) {
        const std::wstring path = folder + L"\\" + entry;
        if (entry.ends_with(L'\\')) {
            ASSERT_TRUE(::CreateDirectoryW(path.c_str(), nullptr));
            continue;
        }
        const ScopedKernelHandle file(
            ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
    }
}

// Makes the empty folder `link` a junction to `target`, as a user may for a folder of their own;
// false when the system cannot.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    const std::wstring substitute = L"\\??\\" + target;
    // A mount point's reparse data, as the system lays it out: both names, each with its NUL.
    struct {
        DWORD tag;
        WORD dataLength;
        WORD reserved;
        WORD substituteOffset, substituteLength, printOffset, printLength;
        wchar_t names[MAX_PATH * 2];
    } data = {};
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    data.printOffset = static_cast<WORD>(data.substituteLength + sizeof(wchar_t));
    data.printLength = static_cast<WORD>(target.size() * sizeof(wchar_t));
    substitute.copy(data.names, substitute.size());
    target.copy(data.names + substitute.size() + 1, target.size());
    data.dataLength =
        static_cast<WORD>(4 * sizeof(WORD) + data.printOffset + data.printLength + sizeof(wchar_t));
    const ScopedKernelHandle folder(
        ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    DWORD returned = 0;
    return folder && ::DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, &data,
                                       offsetof(decltype(data), substituteOffset) + data.dataLength,
                                       nullptr, 0, &returned, nullptr);
}

std::wstring ShortName(const std::wstring& path) {
    wchar_t name[MAX_PATH] = {};
    const DWORD length = ::GetShortPathNameW(path.c_str(), name, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(name, length) : path;
}

// The ruling on real folders: the long names behind short ones, a look-alike of the program
// files folder, and what a folder outside already holds.
TEST(InstallHelper, RulesOnTheFolderByItsLongNameAndWhatItHolds) {
    const Helper helper;
    ASSERT_NE(helper.checkFolder, nullptr) << "FwCheckInstallFolder is not exported";
    wchar_t programFilesText[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"ProgramFiles", programFilesText, MAX_PATH), 0u);
    const std::wstring programFiles = programFilesText;
    const std::wstring evil = programFiles + L" Evil";
    ASSERT_TRUE(::CreateDirectoryW(evil.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Occupied", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Empty", nullptr));
    {
        const ScopedKernelHandle file(::CreateFileW(L"C:\\Occupied\\notes.txt", GENERIC_WRITE, 0,
                                                    nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
    }
    // An earlier installation, and ones that somebody added to: a planted module, a subfolder.
    MakeFolder(L"C:\\Installed", {L"prg517u.exe", L"prg517u_DEU.dll", L"README.txt"});
    MakeFolder(L"C:\\Planted", {L"prg517u.exe", L"version.dll"});
    MakeFolder(L"C:\\Nested", {L"prg517u.exe", L"prg517u_ENU.dll\\"});
    MakeFolder(L"C:\\NestedOnly", {L"sub\\"});
    MakeFolder(L"C:\\NoAgent", {L"README.txt"});
    MakeFolder(L"C:\\InstalledTree",
               {L"prg517u.exe", L"PolicyDefinitions\\", L"PolicyDefinitions\\prg517u.admx",
                L"PolicyDefinitions\\de-DE\\", L"PolicyDefinitions\\de-DE\\prg517u.adml"});
    MakeFolder(L"C:\\PlantedTree",
               {L"prg517u.exe", L"PolicyDefinitions\\", L"PolicyDefinitions\\de-DE\\",
                L"PolicyDefinitions\\de-DE\\version.dll"});
    const std::wstring shortEvil = ShortName(evil);
    const std::wstring shortProgramFiles = ShortName(programFiles);

    struct Case {
        std::wstring folder;
        int allowAny;
        int ruling;           // 0 install, 1 protect and install, 2 outside, 3 unusable, 4 occupied
        std::wstring normal;  // the folder to install to
    };
    const Case cases[] = {
        {programFiles + L"\\Flinkwerk Agent\\", 0, 0, programFiles + L"\\Flinkwerk Agent"},
        {shortProgramFiles + L"\\Agent", 0, 0, programFiles + L"\\Agent"},
        {programFiles + L"\\..\\Agent", 0, 2, L"C:\\Agent"},
        {evil + L"\\Agent", 0, 2, evil + L"\\Agent"},
        {shortEvil + L"\\Agent", 0, 2, evil + L"\\Agent"},
        {evil + L"\\Agent", 1, 1, evil + L"\\Agent"},
        {L"C:\\Empty", 1, 1, L"C:\\Empty"},
        {L"C:\\Occupied", 1, 4, L"C:\\Occupied"},
        {L"C:\\Occupied\\notes.txt", 1, 4, L"C:\\Occupied\\notes.txt"},
        {L"C:\\Installed", 1, 1, L"C:\\Installed"},
        {L"C:\\Planted", 1, 4, L"C:\\Planted"},
        {L"C:\\Nested", 1, 4, L"C:\\Nested"},
        {L"C:\\NestedOnly", 1, 4, L"C:\\NestedOnly"},
        {L"C:\\NoAgent", 1, 4, L"C:\\NoAgent"},
        {L"C:\\InstalledTree", 1, 1, L"C:\\InstalledTree"},
        {L"C:\\PlantedTree", 1, 4, L"C:\\PlantedTree"},
        {programFiles, 1, 4, programFiles},
        {L"C:\\Agent:stream", 1, 3, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.folder.begin(), c.folder.end()));
        wchar_t normal[1024] = {L'?'};
        EXPECT_EQ(helper.checkFolder(c.folder.c_str(), c.allowAny, normal), c.ruling);
        EXPECT_EQ(::CompareStringOrdinal(normal, -1, c.normal.c_str(), -1, TRUE), CSTR_EQUAL)
            << std::string(normal, normal + std::wcslen(normal));
    }
}

// Gives `folder` the owner `sid` (SDDL); false when the system does not keep it.
bool SetOwner(const wchar_t* folder, const wchar_t* sid) {
    PSID owner = nullptr;
    if (!::ConvertStringSidToSidW(sid, &owner)) {
        return false;
    }
    const std::unique_ptr<void, decltype(&::LocalFree)> freed(owner, &::LocalFree);
    if (::SetNamedSecurityInfoW(const_cast<wchar_t*>(folder), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                                nullptr) != ERROR_SUCCESS) {
        return false;
    }
    PSID kept = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &kept, nullptr,
                                nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::unique_ptr<void, decltype(&::LocalFree)> read(descriptor, &::LocalFree);
    return kept != nullptr && ::EqualSid(kept, owner);
}

// A folder above the one asked for that a user owns: the user could rename the protected folder
// away, so it is refused before anything changes, by the ruling and by the protection alike;
// one of the administrators' is taken.
TEST(InstallHelper, RefusesAFolderInsideAUsersFolder) {
    const Helper helper;
    ASSERT_NE(helper.checkFolder, nullptr) << "FwCheckInstallFolder is not exported";
    ASSERT_NE(helper.protectFolder, nullptr) << "FwProtectFolder is not exported";
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Tools", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Admin", nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Admin\\Users", nullptr));
    if (!SetOwner(L"C:\\Tools", L"BU") || !SetOwner(L"C:\\Admin", L"BA") ||
        !SetOwner(L"C:\\Admin\\Users", L"BU")) {
        GTEST_SKIP() << "the system keeps no owner of a folder";
    }
    const struct {
        const wchar_t* folder;
        int ruling;  // 1 protect and install, 5 a user's folder above
    } cases[] = {
        {L"C:\\Tools\\Agent", 5},
        {L"C:\\Tools\\New\\Agent", 5},
        {L"C:\\Admin\\Agent", 1},
        {L"C:\\Admin\\Users\\Agent", 5},
        // The user's folder itself is the one protected: it gets the administrators as owner.
        {L"C:\\Tools", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder, c.folder + std::wcslen(c.folder)));
        wchar_t normal[1024] = {};
        EXPECT_EQ(helper.checkFolder(c.folder, 1, normal), c.ruling);
        if (c.ruling == 5) {
            EXPECT_EQ(helper.protectFolder(c.folder), 0);
            EXPECT_EQ(::GetFileAttributesW(c.folder), INVALID_FILE_ATTRIBUTES) << "made anyway";
        }
    }
}

// The protection of a folder outside: made with the rights, the folders above it that were
// missing too, and what an earlier installation left in it gets the folder's rights.
TEST(InstallHelper, ProtectsAFolderOutsideAsTheProgramFilesFolderIs) {
    const Helper helper;
    ASSERT_NE(helper.protectFolder, nullptr) << "FwProtectFolder is not exported";
    EXPECT_EQ(helper.protectFolder(L"C:\\Apps\\Agent"), 1);
    ExpectProtectedFolder(L"C:\\Apps\\Agent");
    ExpectProtectedFolder(L"C:\\Apps");

    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Earlier", nullptr));
    {
        const ScopedKernelHandle file(::CreateFileW(L"C:\\Earlier\\prg517u.exe", GENERIC_WRITE, 0,
                                                    nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
    }
    EXPECT_EQ(helper.protectFolder(L"C:\\Earlier\\"), 1);
    ExpectProtectedFolder(L"C:\\Earlier");
    MakeFolder(L"C:\\EarlierTree",
               {L"prg517u.exe", L"PolicyDefinitions\\", L"PolicyDefinitions\\prg517u.admx",
                L"PolicyDefinitions\\el-GR\\", L"PolicyDefinitions\\el-GR\\prg517u.adml"});
    EXPECT_EQ(helper.protectFolder(L"C:\\EarlierTree"), 1);
    ExpectProtectedFolder(L"C:\\EarlierTree");
    EXPECT_EQ(helper.protectFolder(L"C:\\Bad:stream"), 0);
}

// What a folder holds by the time it is protected counts, not what it held at the ruling: a file
// or a subfolder added since, or a link put in place of the folder, stops the protection.
TEST(InstallHelper, ProtectsOnlyWhatTheRulingWouldStillTake) {
    const Helper helper;
    ASSERT_NE(helper.protectFolder, nullptr) << "FwProtectFolder is not exported";
    MakeFolder(L"C:\\AddedFile", {L"prg517u.exe", L"version.dll"});
    MakeFolder(L"C:\\AddedFolder", {L"prg517u.exe", L"uninstall.exe\\"});
    MakeFolder(L"C:\\Foreign", {L"notes.txt"});
    MakeFolder(L"C:\\AddedInTree",
               {L"prg517u.exe", L"PolicyDefinitions\\", L"PolicyDefinitions\\notes.txt"});
    for (const wchar_t* folder :
         {L"C:\\AddedFile", L"C:\\AddedFolder", L"C:\\Foreign", L"C:\\AddedInTree"}) {
        EXPECT_EQ(helper.protectFolder(folder), 0)
            << std::string(folder, folder + std::wcslen(folder));
    }
}

// The folder of the ruling, empty, swapped for a junction to a folder of somebody else's before
// the protection: nothing of the junction's target gets the folder's rights.
TEST(InstallHelper, RefusesAJunctionInPlaceOfTheFolder) {
    const Helper helper;
    ASSERT_NE(helper.protectFolder, nullptr) << "FwProtectFolder is not exported";
    MakeFolder(L"C:\\Target", {L"notes.txt"});
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Swapped", nullptr));
    if (!MakeJunction(L"C:\\Swapped", L"C:\\Target")) {
        GTEST_SKIP() << "no junction can be made here (error " << ::GetLastError() << ")";
    }
    EXPECT_EQ(helper.protectFolder(L"C:\\Swapped"), 0);
    // Its target kept its files, and nothing was made through the junction.
    EXPECT_NE(::GetFileAttributesW(L"C:\\Target\\notes.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST(InstallHelper, TheShellStartsNothingWithoutAProgram) {
    const Helper helper;
    ASSERT_NE(helper.start, nullptr) << "FwStartThroughShell is not exported";
    EXPECT_EQ(helper.start(nullptr), 0);
    EXPECT_EQ(helper.start(L""), 0);
}

}  // namespace
