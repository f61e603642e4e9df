// A long run of the real agent with the sample target: many device arrivals and removals and
// media insertions and removals, then a look at what the run left behind. Run by scripts/soak,
// by hand; media events are two seconds apart at least (or the agent takes them for repeats), and
// under Wine without a window manager every device cycle waits about two seconds for the
// chooser's hiding, so the default counts take about an hour there.
//
//   soak.exe [device-cycles] [media-cycles]
//
// Exit code 0 when nothing was left behind and the agent still answers and ends on "kill".
#include "platform/win32/win32.h"

#include <dbt.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "e2e/agent_process.h"
#include "support/window_probe.h"

namespace {

constexpr wchar_t kLauncherKey[] = L"SOFTWARE\\VARNEKIS\\Vazezoze\\FwSoakTarget";
constexpr wchar_t kDevicePath[] =
    L"\\\\?\\USB#VID_7C4E&PID_00C8#soak#{70e6da79-30f8-4927-a422-29d2b9d98837}";
constexpr wchar_t kDeviceCommand[] =
    L"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#SOAK#{70E6DA79-30F8-4927-A422-29D2B9D98837}\")]";
constexpr wchar_t kMediaCommand[] = L"[open(\"M:\\soak.abc\")]";

struct Counters {
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
};

Counters Measure(HANDLE process) {
    Counters counters;
    ::GetProcessHandleCount(process, &counters.handles);
    counters.gdiObjects = ::GetGuiResources(process, GR_GDIOBJECTS);
    counters.userObjects = ::GetGuiResources(process, GR_USEROBJECTS);
    return counters;
}

void PutText(HKEY key, const wchar_t* name, const std::wstring& value) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

bool SendRecord(HWND agent, UINT event, const void* record) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(agent, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record),
                                 SMTO_NORMAL, 60000, &result) != 0;
}

bool SendDevice(HWND agent, UINT event) {
    const std::wstring path = kDevicePath;
    std::vector<BYTE> record(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                             (path.size() + 1) * sizeof(wchar_t));
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
    header->dbcc_size = static_cast<DWORD>(record.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(header->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return SendRecord(agent, event, record.data());
}

bool SendMedium(HWND agent, UINT event) {
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << 12;  // M:
    return SendRecord(agent, event, &volume);
}

// Waits until the agent has no command atom of this run outstanding any more.
bool AtomsGone() {
    return probe::WaitFor(
        [] {
            return ::GlobalFindAtomW(kDeviceCommand) == 0 && ::GlobalFindAtomW(kMediaCommand) == 0;
        },
        30000);
}

void Print(const char* what, const Counters& c) {
    std::printf("%-28s handles %5lu  GDI objects %5lu  USER objects %5lu\n", what,
                static_cast<unsigned long>(c.handles), static_cast<unsigned long>(c.gdiObjects),
                static_cast<unsigned long>(c.userObjects));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int deviceCycles = argc > 1 ? std::wcstol(argv[1], nullptr, 10) : 1000;
    const int mediaCycles = argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 200;

    HKEY entry = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kLauncherKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &entry, nullptr) != ERROR_SUCCESS) {
        std::printf("cannot write the launcher entry\n");
        return 2;
    }
    const std::wstring log = e2e::BuildFolder() + L"..\\soak-target.log";
    ::DeleteFileW(log.c_str());
    PutText(entry, L"Name", L"Soak target");
    PutText(entry, L"Prog",
            L"\"" + e2e::BuildFolder() + L"prg517u_sample.exe\" /class FwSoakTarget /log \"" + log +
                L"\"");
    PutText(entry, L"Files", L"<1>*.abc;");
    PutText(entry, L"Devs", L"<1>200;");
    ::RegCloseKey(entry);
    HANDLE file = ::CreateFileW(L"M:\\soak.abc", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("drive M: is not mapped (scripts/soak maps it)\n");
        return 2;
    }
    ::CloseHandle(file);

    int failures = 0;
    {
        e2e::AgentProcess agent(L"manuell");
        HWND window = nullptr;
        if (!agent.Started() || !probe::WaitFor(
                                    [&] {
                                        window =
                                            probe::FindTopLevel(L"PRG_517_WNDCLASS", agent.Id());
                                        return window != nullptr && !::IsWindowVisible(window);
                                    },
                                    30000)) {
            std::printf("the agent did not come up\n");
            return 2;
        }
        ::Sleep(2100);  // media events right after the start count as the start's own

        // The first cycle starts the target and settles every lazy allocation.
        SendDevice(window, DBT_DEVICEARRIVAL);
        SendDevice(window, DBT_DEVICEREMOVECOMPLETE);
        AtomsGone();
        const Counters first = Measure(agent.Handle());
        Print("after the first cycle", first);

        for (int i = 1; i < deviceCycles; ++i) {
            if (!SendDevice(window, DBT_DEVICEARRIVAL) ||
                !SendDevice(window, DBT_DEVICEREMOVECOMPLETE)) {
                std::printf("the agent did not take device cycle %d\n", i);
                ++failures;
                break;
            }
        }
        std::printf("%d device cycles\n", deviceCycles);
        for (int i = 0; i < mediaCycles; ++i) {
            ::Sleep(2050);
            SendMedium(window, DBT_DEVICEARRIVAL);
            ::Sleep(2050);
            SendMedium(window, DBT_DEVICEREMOVECOMPLETE);
        }
        std::printf("%d media cycles\n", mediaCycles);

        if (!AtomsGone()) {
            std::printf("FAIL: a command atom is left in the global table\n");
            ++failures;
        }
        const Counters last = Measure(agent.Handle());
        Print("at the end", last);
        if (last.handles > first.handles || last.gdiObjects > first.gdiObjects ||
            last.userObjects > first.userObjects) {
            std::printf("FAIL: the counters grew\n");
            ++failures;
        }
        if (first.handles == 0) {
            std::printf("(this system reports no handle count of another process)\n");
        }
        if (first.gdiObjects == 0 && first.userObjects == 0) {
            std::printf("(this system reports no GDI or USER object counts)\n");
        }
        DWORD_PTR ignored = 0;
        if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored)) {
            std::printf("FAIL: the agent does not answer\n");
            ++failures;
        }
        if (e2e::RunAgent(L"kill") != 0 || !agent.WaitForExit(30000)) {
            std::printf("FAIL: kill did not end the agent\n");
            ++failures;
        }
    }
    if (HWND target = ::FindWindowW(L"FwSoakTarget", nullptr)) {
        ::PostMessageW(target, WM_CLOSE, 0, 0);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kLauncherKey);
    ::DeleteFileW(L"M:\\soak.abc");
    std::printf(failures == 0 ? "soak passed\n" : "soak FAILED\n");
    return failures == 0 ? 0 : 1;
}
