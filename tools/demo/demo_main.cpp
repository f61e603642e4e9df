// prg517u-demo.exe: the Windows side of "scripts/run --demo". It plays the parts that the system
// and an application's installer play on a real machine, so that a newcomer sees the whole road
// of an event:
//
//   prg517u-demo.exe entries SAMPLE LOGFOLDER  writes the demo's launcher entries for the sample
//   prg517u-demo.exe icon                      waits until the agent's icon is in the
//                                              notification area
//   prg517u-demo.exe insert LETTER             tells the running agent that a medium arrived
//   prg517u-demo.exe chooser                   waits until the agent shows its chooser
//   prg517u-demo.exe cleanup                   closes the demo's samples, deletes its entries
//
// Exit code 0 on success, 1 when the agent did not do what the step waits for, 2 for bad usage.
#include "platform/win32/win32.h"

#include <commctrl.h>
#include <dbt.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"

namespace {

constexpr wchar_t kAgentClass[] = FW_WIDE(FW_WINDOW_CLASS);
constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\");
constexpr int kAgentListId = 1000;
constexpr UINT kAgentIconId = 100;

// Key (the sample's window class), name, and what it claims. The album wants a caption beside
// the picture, so a medium with the picture alone has one candidate, and with both two.
struct DemoEntry {
    const wchar_t* key;
    const wchar_t* name;
    const wchar_t* files;
};
constexpr DemoEntry kEntries[] = {
    {L"FwDemoViewer", L"Demo picture viewer", L"<1>*.jpg;"},
    {L"FwDemoAlbum", L"Demo album", L"<1>*.jpg<&>x.txt;"},
};

bool WaitFor(bool (*condition)(HWND*), HWND* found, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition(found)) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool AgentWindow(HWND* found) {
    *found = ::FindWindowW(kAgentClass, nullptr);
    return *found != nullptr;
}

// The shell answers a change of an icon that it does not have with a failure, so a change that
// changes nothing tells whether the agent's icon is in the notification area.
bool AgentIcon(HWND* found) {
    if (!AgentWindow(found)) {
        return false;
    }
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = *found;
    data.uID = kAgentIconId;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

int Icon() {
    HWND agent = nullptr;
    if (!WaitFor(AgentIcon, &agent, 30)) {
        std::fprintf(stderr, "the agent's icon did not come into the notification area\n");
        return 1;
    }
    return 0;
}

bool SetText(HKEY key, const wchar_t* name, const std::wstring& value) {
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

int WriteEntries(const std::wstring& sample, std::wstring logFolder) {
    if (!logFolder.empty() && logFolder.back() != L'\\') {
        logFolder += L'\\';
    }
    for (const DemoEntry& entry : kEntries) {
        HKEY raw = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kLauncherKey) + entry.key).c_str(),
                              0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw,
                              nullptr) != ERROR_SUCCESS) {
            std::fprintf(stderr, "cannot write the launcher entry\n");
            return 1;
        }
        platform::win32::ScopedRegKey key(raw);
        const std::wstring prog = L"\"" + sample + L"\" /class " + entry.key + L" /log \"" +
                                  logFolder + entry.key + L".log\"";
        const DWORD active = 1;
        if (!SetText(key.Get(), L"Name", entry.name) || !SetText(key.Get(), L"Prog", prog) ||
            !SetText(key.Get(), L"Files", entry.files) || !SetText(key.Get(), L"Devs", L"") ||
            ::RegSetValueExW(key.Get(), L"Activ", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&active),
                             sizeof active) != ERROR_SUCCESS) {
            std::fprintf(stderr, "cannot write the launcher entry\n");
            return 1;
        }
    }
    return 0;
}

int Insert(const std::wstring& letter) {
    if (letter.empty() ||
        !((letter[0] >= L'A' && letter[0] <= L'Z') || (letter[0] >= L'a' && letter[0] <= L'z'))) {
        std::fprintf(stderr, "insert: a drive letter, for example N:\n");
        return 2;
    }
    HWND agent = nullptr;
    if (!WaitFor(AgentWindow, &agent, 30)) {
        std::fprintf(stderr, "the agent's window did not come up\n");
        return 1;
    }
    // The agent takes media events in the first two seconds after its start, and a repeat of the
    // same insertion within two seconds, for duplicates of one event.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << ((letter[0] | 0x20) - L'a');
    volume.dbcv_flags = DBTF_MEDIA;
    // Sent as the system broadcasts it; the agent takes it at once and matches on its worker.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(agent, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                          reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL, 60000, &ignored);
    return 0;
}

bool ChooserShown(HWND* agent) {
    *agent = ::FindWindowW(kAgentClass, nullptr);
    return *agent != nullptr && ::IsWindowVisible(*agent) &&
           ::SendMessageW(::GetDlgItem(*agent, kAgentListId), LVM_GETITEMCOUNT, 0, 0) >= 2;
}

int Chooser() {
    HWND agent = nullptr;
    if (!WaitFor(ChooserShown, &agent, 30)) {
        std::fprintf(stderr, "the agent did not show its chooser\n");
        return 1;
    }
    ::SetForegroundWindow(agent);
    return 0;
}

int Cleanup() {
    for (const DemoEntry& entry : kEntries) {
        while (HWND sample = ::FindWindowW(entry.key, nullptr)) {
            DWORD_PTR ignored = 0;
            if (!::SendMessageTimeoutW(sample, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored)) {
                break;
            }
        }
        ::RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kLauncherKey) + entry.key).c_str());
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring step = argc > 1 ? argv[1] : L"";
    if (step == L"entries" && argc == 4) {
        return WriteEntries(argv[2], argv[3]);
    }
    if (step == L"icon" && argc == 2) {
        return Icon();
    }
    if (step == L"insert" && argc == 3) {
        return Insert(argv[2]);
    }
    if (step == L"chooser" && argc == 2) {
        return Chooser();
    }
    if (step == L"cleanup" && argc == 2) {
        return Cleanup();
    }
    std::fprintf(
        stderr,
        "usage: prg517u-demo.exe entries SAMPLE LOGFOLDER | icon | insert LETTER | chooser | "
        "cleanup\n");
    return 2;
}
