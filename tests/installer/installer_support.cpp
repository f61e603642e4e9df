/*
 * Puts the machine into a known state for the installer tests and reads back what a setup run left
 * there, through plain Win32 calls. The readers return an empty optional where a value, process or
 * window can't be had, so a test compares the result directly with what it expects. The Put
 * helpers write the registry and the matching Expect helpers read the same keys back, so both
 * halves of a pair must keep the same names and texts. The agent is found through its window
 * class, and its process handle then lets a test wait for its end.
 */
#include "installer/installer_support.h"

#include <vector>

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include "support/window_probe.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

namespace installer_test {

std::wstring TestFolder() {
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    // Keeps everything up to and including the last separator: "C:\b\t.exe" gives "C:\b\". Without
    // a separator, npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ProgramFolder() {
    // Zeroed, so an unset variable leaves an empty text and the result starts at "\Flinkwerk
    // Agent\".
    wchar_t programFiles[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH);
    return std::wstring(programFiles) + L"\\Flinkwerk Agent\\";
}

// True for folders as well as files; the tests also ask it about the program folder.
bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The command line is taken by value because CreateProcessW may write into the buffer it is given.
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
    // Set before the wait, so the caller has the id even when the wait times out; after a failed
    // start it stays untouched.
    if (processId != nullptr) {
        *processId = info.dwProcessId;
    }
    // A process that outlasts the limit is not ended here: only the handle is closed, and it runs
    // on.
    if (::WaitForSingleObject(process.Get(), milliseconds) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

namespace {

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

// The system records the parent's id at creation and keeps it after the parent has ended, so
// looking up that id afterwards can find nothing.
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
    return path.substr(path.find_last_of(L"\\/") + 1);
}

std::optional<std::wstring> ReadText(HKEY root, const std::wstring& key, const wchar_t* name) {
    wchar_t buffer[1024] = {};
    // Holds back one character: 2048 - 2 = 2046 bytes are offered, so the zeroed last one ends the
    // text. A longer value fails with an error and reads as nothing.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

// A value of another type than REG_DWORD counts as missing, just like an absent one.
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

// Creates the key when it is missing. The size is in bytes and includes the terminator: "FRA"
// takes (3 + 1) * 2 = 8. A failed ASSERT leaves only this function, so the calling test goes on,
// marked as failed.
void PutText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                                static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void PutNumber(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(::RegSetKeyValueW(root, key.c_str(), name, REG_DWORD, &value, sizeof value),
              ERROR_SUCCESS);
}

void PutEntry(HKEY root, const std::wstring& key, const std::wstring& name) {
    // kLauncherKey ends with a backslash, so the entry's name can be appended directly;
    // kProfileKey has none, and its users add their own.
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

void PutUserSettings(DWORD autorun) {
    PutText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL",
            L"prg517u_FRA.dll");
    PutNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun", autorun);
}

void ExpectUserSettings(DWORD autorun) {
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"),
              L"prg517u_FRA.dll");
    EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, std::wstring(kProfileKey) + L"\\Settings", L"Autorun"),
              autorun);
}

std::wstring ExpectedRunValue() {
    // The quotes are part of the stored value, and upper-casing in place leaves them as they are.
    std::wstring expected = L"\"" + ProgramFolder() + L"prg517u.exe\"";
    ::CharUpperW(expected.data());
    return expected;
}

// Any window of the agent's class will do, whichever folder its program runs from; callers that
// care compare `image`. If the process can't be opened, an agent with an empty handle and image is
// still returned, so tests check `process` before waiting on it.
std::optional<RunningAgent> WaitForAgent() {
    HWND window = nullptr;
    if (!probe::WaitFor([&] { return (window = ::FindWindowW(kAgentClass, nullptr)) != nullptr; },
                        30000)) {
        return std::nullopt;
    }
    RunningAgent agent;
    ::GetWindowThreadProcessId(window, &agent.id);
    // SYNCHRONIZE allows waiting for the end, the query right allows reading the image path. While
    // the handle is open, the system does not give the id to another process.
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

// The module and the help file both follow from the code: "FRA" gives prg517u_FRA.dll and
// prg517u_FRA.pdf.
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
        // Each click gets two seconds to bring up the menu before the outer wait posts another
        // one.
        return probe::WaitFor([&] { return (popup = probe::OpenPopupMenu(processId)) != nullptr; },
                              2000);
    });
    if (popup == nullptr) {
        return {};
    }
    probe::PressKey(popup, VK_ESCAPE);
    // Wine keeps a menu's items in the process that made it: its buttons' texts, which the
    // system passes between processes, come from the same module.
    std::vector<std::wstring> texts;
    // Adds one text per button, empty if it can't be read, so an opened menu gives two entries and
    // a size of 0 means no window or menu. The order is fixed: the French agent gives "&Démarrer",
    // then "&Masquer".
    for (int id : {IDOK, IDCANCEL}) {
        wchar_t text[128] = {};
        const int length = ::GetWindowTextW(::GetDlgItem(window, id), text, 128);
        texts.emplace_back(text, length > 0 ? length : 0);
    }
    return texts;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    // Compares the path texts without regard to case and opens no file, so a short name or
    // relative path of the same file counts as different.
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

}  // namespace installer_test
