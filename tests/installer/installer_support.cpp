/*
 * Gives installer tests their means to prepare the machine, run programs and check the outcome
 * from outside, through Win32 calls alone. The Put helpers write registry values that the matching
 * Expect helpers later read back through ReadText and ReadNumber, so both sides must agree on keys
 * and literals. Read helpers answer nothing on failure, and an empty optional never equals an
 * expected value, so a missing value fails its check. The agent is reached through its window
 * class: a process id leads to its window, and posted messages work its menu and buttons.
 */
#include "installer/installer_support.h"

#include <aclapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/window_probe.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

namespace installer_test {

// Cuts the program's own path after its last separator, so the separator stays and a file name can
// be appended directly.
std::wstring TestFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ProgramFolder() {
    wchar_t programFiles[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
    return std::wstring(programFiles) + L"\\Flinkwerk Agent\\";
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
// Nothing is returned both when the start fails and when the time runs out; in the second case the
// process is not ended and keeps running.
std::optional<DWORD> RunToEnd(std::wstring commandLine, DWORD milliseconds, DWORD* processId) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    ::CloseHandle(info.hThread);
    ScopedKernelHandle process(info.hProcess);
    // Filled in before the wait, so the caller has the id even when the wait times out.
    if (processId != nullptr) {
        *processId = info.dwProcessId;
    }
    if (::WaitForSingleObject(process.Get(), milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

namespace {

// Searches a snapshot, which shows the processes as they were at the moment of the call; one that
// has ended by then is not found.
std::optional<PROCESSENTRY32W> ProcessEntry(DWORD processId) {
    ScopedKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless the structure's size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = snapshot && ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == processId) {
            return entry;
        }
    }
    return std::nullopt;
}

}  // namespace

// The system records the parent's id at the start and keeps it after the parent has ended, so the
// id returned need not belong to a living process.
std::optional<DWORD> ParentProcessId(DWORD processId) {
    const std::optional<PROCESSENTRY32W> entry = ProcessEntry(processId);
    return entry ? std::optional<DWORD>(entry->th32ParentProcessID) : std::nullopt;
}

std::optional<std::wstring> ProgramName(DWORD processId) {
    const std::optional<PROCESSENTRY32W> entry = ProcessEntry(processId);
    if (!entry) {
        return std::nullopt;
    }
    const std::wstring path = entry->szExeFile;
    // A bare name such as "explorer.exe" has no separator: find_last_of gives npos, adding 1 wraps
    // to 0, and the whole name is returned.
    return path.substr(path.find_last_of(L"\\/") + 1);
}

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    // One character is held back from the size, so the zeroed buffer keeps a terminator at its
    // end. A text that does not fit makes the call fail and counts as nothing, not as a shortened
    // text.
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
    // The type filter makes a value of another type, such as a text, fail like a missing one.
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY raw = nullptr;
    // False means that the key could not be opened for reading, which covers denied access as well
    // as absence.
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey opened(raw);
    return true;
}

// RegSetKeyValueW creates the key when it is missing, so no helper has to create one first. The
// size counts bytes including the terminator: "Medium" gives (6 + 1) * 2 = 14. A failed ASSERT
// leaves only this function; the calling helper goes on with its next line.
void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void PutNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
}

// The launcher key ends in a backslash, so the entry's name is appended as it is; the first value
// written creates the entry's key.
void PutEntry(HKEY root, const std::wstring& key, const std::wstring& name) {
    PutText(root, kLauncherKey + key, L"Name", name);
    PutText(root, kLauncherKey + key, L"Prog", L"C:\\Vendor\\viewer.exe");
    PutText(root, kLauncherKey + key, L"Files", L"<1>*.jpg;");
    PutNumber(root, kLauncherKey + key, L"Activ", 1);
}

void PutOtherVendorsEntries() {
    PutEntry(HKEY_LOCAL_MACHINE, L"FwVendorViewer", L"Viewer");
    PutEntry(HKEY_CURRENT_USER, L"FwUserPlayer", L"Player");
}

void ExpectOtherVendorsEntries() {
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, std::wstring(kLauncherKey) + L"FwVendorViewer", L"Name"),
              L"Viewer");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kLauncherKey) + L"FwUserPlayer", L"Name"),
              L"Player");
}

// The module goes to the same key and value that PutSelection writes, so whichever of the two is
// called last decides it.
void PutUserSettings(DWORD autorun) {
    PutText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL",
            L"prg517u_FRA.dll");
    PutNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun", autorun);
}

void PutRememberedChoice() {
    const std::wstring choice = std::wstring(kProfileKey) + L"\\Choices\\1";
    PutText(HKEY_CURRENT_USER, choice, L"Subject", L"Medium");
    // A REG_MULTI_SZ ends with an empty string: the written-out last \0 ends the second name and
    // the literal's own terminator ends the list. sizeof counts both, 15 + 13 + 1 = 29 characters.
    const wchar_t entries[] = L"FwVendorViewer\0FwUserPlayer\0";
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, choice.c_str(), L"Entries", REG_MULTI_SZ,
                                entries, sizeof entries),
              ERROR_SUCCESS);
    PutText(HKEY_CURRENT_USER, choice, L"Start", L"FwUserPlayer");
}

void ExpectUserSettings(DWORD autorun) {
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"),
              L"prg517u_FRA.dll");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun"),
              autorun);
}

std::wstring ExpectedRunValue(const std::wstring& folder) {
    std::wstring expected = L"\"" + folder + L"prg517u.exe\"";
    ::CharUpperW(expected.data());
    return expected;
}

void ExpectProtectedFolder(const std::wstring& folder) {
    // Wine keeps a file's rights only as the Unix file's mode: no owner, nothing about the
    // folder above, no rights of the system's groups. What it shows is its own making.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and that of Windows does not, which tells the two apart
    // at run time.
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        std::printf("note: the rights of %ls are not kept by Wine, not checked\n", folder.c_str());
        return;
    }
    PSID owner = nullptr;
    PACL rights = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                      &owner, nullptr, &rights, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS))
        << "no rights to read";
    // The owner and the rights point into the descriptor's memory, so it has to live until the
    // last check. The guard also frees it when an ASSERT returns early.
    const std::unique_ptr<void, decltype(&::LocalFree)> freed(descriptor, &::LocalFree);
    BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    BYTE system[SECURITY_MAX_SID_SIZE] = {};
    DWORD size = sizeof administrators;
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    // The first call has replaced the size with the length of the SID it wrote, so the full
    // capacity must be set again.
    size = sizeof system;
    ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size));
    EXPECT_TRUE(owner != nullptr && ::EqualSid(owner, administrators))
        << "not owned by the administrators";
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_NE(control & SE_DACL_PROTECTED, 0) << "takes rights from the folder above";
    ASSERT_NE(rights, nullptr) << "no rights at all: everyone may do everything";
    // Reading and executing are left out, as others may do both. The generic bits are listed too,
    // because an entry meant only for inheritance can hold them unmapped.
    constexpr ACCESS_MASK kChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA |
                                     FILE_WRITE_ATTRIBUTES | FILE_DELETE_CHILD | DELETE |
                                     WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    int fullRights = 0;
    for (DWORD i = 0; i < rights->AceCount; ++i) {
        void* raw = nullptr;
        ASSERT_TRUE(::GetAce(rights, i, &raw));
        const auto* header = static_cast<const ACE_HEADER*>(raw);
        // A deny entry grants nothing, so it neither counts as full rights nor breaks the rule for
        // others.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        const auto* ace = static_cast<const ACCESS_ALLOWED_ACE*>(raw);
        // The SID lies inside the entry itself, beginning at SidStart, so its address serves as
        // the SID pointer.
        PSID sid = const_cast<DWORD*>(&ace->SidStart);
        if (::EqualSid(sid, administrators) || ::EqualSid(sid, system)) {
            fullRights += (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS ? 1 : 0;
        } else {
            EXPECT_EQ(ace->Mask & kChanges, 0u) << "right " << i << " lets others change it";
        }
    }
    // Entries are counted, not accounts: one full entry each for the administrators and the system
    // makes 2, and an additional full one for either would make 3 and fail.
    EXPECT_EQ(fullRights, 2) << "the administrators and the system may not do everything";
}

// Nothing is returned only when no window appears in time. If the process cannot be opened, the id
// is still given and the image stays empty.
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
    // Goes in as the buffer's capacity and comes back as the path's length without the terminator.
    DWORD size = MAX_PATH;
    if (agent.process && ::QueryFullProcessImageNameW(agent.process.Get(), 0, image, &size)) {
        agent.image.assign(image, size);
    }
    return agent;
}

void PutSelection(const std::wstring& name, const std::wstring& code) {
    PutText(HKEY_CURRENT_USER, kSelectionKey, L"Name", name);
    PutText(HKEY_CURRENT_USER, kSelectionKey, L"DLL", L"prg517u_" + code + L".dll");
    PutText(HKEY_CURRENT_USER, kSelectionKey, L"Hilfe", L"prg517u_" + code + L".pdf");
    PutText(HKEY_CURRENT_USER, kSelectionKey, L"Guid", L"0");
}

void ExpectSelection(const std::wstring& name, const std::wstring& code) {
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSelectionKey, L"Name"), name);
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSelectionKey, L"DLL"), L"prg517u_" + code + L".dll");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSelectionKey, L"Hilfe"), L"prg517u_" + code + L".pdf");
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kSelectionKey, L"Guid"), L"0");
}

// Once a menu has opened, the result has two texts, IDOK's first and IDCANCEL's second; a button
// without text gives an empty one.
std::vector<std::wstring> AgentTexts(DWORD processId) {
    constexpr UINT kTrayCallback = WM_USER + 1;
    constexpr UINT kTrayIconId = 100;
    HWND window = probe::FindTopLevel(kAgentClass, processId);
    if (window == nullptr) {
        return {};
    }
    HWND popup = nullptr;
    // The agent opens its menu once its window is set up; until then a click is ignored.
    probe::WaitFor([&] {
        ::PostMessageW(window, kTrayCallback, kTrayIconId, WM_RBUTTONDOWN);
        // The inner wait gives each click time to open the menu before the outer one posts
        // another. Clicks are posted because a sent one would hold the test for as long as the
        // agent handles it.
        return probe::WaitFor([&] { return (popup = probe::OpenPopupMenu(processId)) != nullptr; },
                              2000);
    });
    if (popup == nullptr) {
        return {};
    }
    // The menu is closed first, so that the agent is out of it before the command arrives.
    probe::PressKey(popup, VK_ESCAPE);
    // Wine keeps a menu's items in the process that made it: its buttons' texts, which the
    // system passes between processes, come from the same module. The buttons come with the
    // window's first show: the menu's "bring to front" shows it, its Hide button hides it again.
    constexpr WPARAM kBringToFront = 32820;
    ::PostMessageW(window, WM_COMMAND, kBringToFront, 0);
    probe::WaitFor([&] {
        return ::IsWindowVisible(window) != FALSE && ::GetDlgItem(window, IDCANCEL) != nullptr;
    });
    std::vector<std::wstring> texts;
    for (int id : {IDOK, IDCANCEL}) {
        wchar_t text[128] = {};
        const int length = ::GetWindowTextW(::GetDlgItem(window, id), text, 128);
        texts.emplace_back(text, length > 0 ? length : 0);
    }
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    // Waits for the hiding to take effect, so that the caller normally gets the agent back with
    // its window hidden.
    probe::WaitFor([&] { return ::IsWindowVisible(window) == FALSE; });
    return texts;
}

// Compares the paths as text, ignoring case, without opening any file: C:\A\x.exe equals
// c:\a\X.EXE, but a short 8.3 name does not equal its long form.
bool SameFile(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace installer_test
