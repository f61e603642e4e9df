// A long run of the real agent with the sample target: many device arrivals and removals and
// media insertions and removals, then a look at what the run left behind. Run by scripts/soak,
// by hand. Media events are two seconds apart at least (or the agent takes them for repeats of
// one insertion), so the media cycles set the pace: about four seconds each. Device events are
// not debounced; the device cycles run in the two seconds after each removal of the medium, where
// they cost no time of their own. In Wine's desktop a device cycle takes a fraction of a second;
// as bare X windows without a window manager it takes about two, because hiding the window waits
// for a window manager.
//
//   soak.exe [device-cycles] [media-cycles]
//
// Exit code 0 when every event handed its command to the target, nothing was left behind, and
// the agent still answers and ends on "kill".
#include "platform/win32/win32.h"

#include <dbt.h>

#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "support/window_probe.h"

namespace {

constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\FwSoakTarget");
constexpr wchar_t kDevicePath[] =
    L"\\\\?\\USB#VID_7C4E&PID_00C8#soak#{70e6da79-30f8-4927-a422-29d2b9d98837}";
constexpr wchar_t kDeviceCommand[] =
    L"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#SOAK#{70E6DA79-30F8-4927-A422-29D2B9D98837}\")]";
constexpr wchar_t kMediaCommand[] = L"[open(\"M:\\soak.abc\")]";

// Media events closer together than two whole seconds of the clock are one event for the agent.
constexpr ULONGLONG kMediaGapMilliseconds = 2050;

struct Counters {
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    SIZE_T workingSetKiB = 0;
};

Counters Measure(HANDLE process) {
    Counters counters;
    ::GetProcessHandleCount(process, &counters.handles);
    counters.gdiObjects = ::GetGuiResources(process, GR_GDIOBJECTS);
    counters.userObjects = ::GetGuiResources(process, GR_USEROBJECTS);
    PROCESS_MEMORY_COUNTERS memory{};
    if (::GetProcessMemoryInfo(process, &memory, sizeof memory)) {
        counters.workingSetKiB = memory.WorkingSetSize / 1024;
    }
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
    std::printf("%-28s handles %5lu  GDI objects %5lu  USER objects %5lu  working set %lu KiB\n",
                what, static_cast<unsigned long>(c.handles),
                static_cast<unsigned long>(c.gdiObjects), static_cast<unsigned long>(c.userObjects),
                static_cast<unsigned long>(c.workingSetKiB));
}

// The commands the target logged, one line each.
int LoggedCommands(const std::wstring& log, int* devices, int* media) {
    std::ifstream file(log.c_str(), std::ios::binary);
    std::string line;
    int lines = 0;
    *devices = *media = 0;
    while (std::getline(file, line)) {
        ++lines;
        if (line.rfind("[usbconnect(", 0) == 0) {
            ++*devices;
        } else if (line.rfind("[open(", 0) == 0) {
            ++*media;
        }
    }
    return lines;
}

// Waits until the agent's list holds `rows` rows: the agent takes an event at once and matches
// it on its worker, so its result (and its launch) comes a moment after the event.
bool RowsBecome(HWND agent, LRESULT rows) {
    return probe::WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(agent, 1000), LVM_GETITEMCOUNT, 0, 0) == rows; },
        30000);
}

// The cycles of the run and the pace that media events need. Each arrival is matched and its
// target has its command before the removal comes: a removal while the match is still under way
// would rightly leave it without one.
class Cycles {
public:
    explicit Cycles(HWND agent) : agent_(agent) {}

    bool Device() {
        ++devices_;
        return SendDevice(agent_, DBT_DEVICEARRIVAL) && RowsBecome(agent_, 1) &&
               SendDevice(agent_, DBT_DEVICEREMOVECOMPLETE) && RowsBecome(agent_, 0);
    }
    // The arrival and the removal of the medium, each far enough from the media event before it.
    // `between` runs in the wait after the removal.
    template <typename Between>
    bool Medium(Between between) {
        ++media_;
        if (!MediaEvent(DBT_DEVICEARRIVAL) || !RowsBecome(agent_, 1) ||
            !MediaEvent(DBT_DEVICEREMOVECOMPLETE) || !RowsBecome(agent_, 0)) {
            return false;
        }
        return between();
    }
    int DeviceCount() const { return devices_; }
    int MediaCount() const { return media_; }

private:
    bool MediaEvent(UINT event) {
        if (lastMedia_ != 0) {
            const ULONGLONG since = ::GetTickCount64() - lastMedia_;
            if (since < kMediaGapMilliseconds) {
                ::Sleep(static_cast<DWORD>(kMediaGapMilliseconds - since));
            }
        }
        const bool taken = SendMedium(agent_, event);
        // Counted from the answer: the agent looked at its clock before it answered.
        lastMedia_ = ::GetTickCount64();
        return taken;
    }

    HWND agent_;
    ULONGLONG lastMedia_ = 0;
    int devices_ = 0;
    int media_ = 0;
};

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
                                        window = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS),
                                                                     agent.Id());
                                        return window != nullptr && !::IsWindowVisible(window);
                                    },
                                    30000)) {
            std::printf("the agent did not come up\n");
            return 2;
        }
        ::Sleep(2100);  // media events right after the start count as the start's own
        const ULONGLONG started = ::GetTickCount64();

        // The first cycles start the target and settle every lazy allocation.
        Cycles cycles(window);
        if (deviceCycles > 0 && !cycles.Device()) {
            std::printf("FAIL: the agent did not take the first device cycle\n");
            ++failures;
        }
        if (mediaCycles > 0 && !cycles.Medium([] { return true; })) {
            std::printf("FAIL: the agent did not take the first media cycle\n");
            ++failures;
        }
        AtomsGone();
        const Counters first = Measure(agent.Handle());
        Print("after the first cycles", first);

        // The device cycles that are left, spread over the waits of the media cycles.
        auto devicesFor = [&](int mediaLeft) {
            const int left = deviceCycles - cycles.DeviceCount();
            return mediaLeft > 0 ? (left + mediaLeft - 1) / mediaLeft : left;
        };
        auto runDevices = [&](int count) {
            for (int i = 0; i < count; ++i) {
                if (!cycles.Device()) {
                    std::printf("FAIL: the agent did not take device cycle %d\n",
                                cycles.DeviceCount());
                    return false;
                }
            }
            return true;
        };
        while (failures == 0 && cycles.MediaCount() < mediaCycles) {
            const int share = devicesFor(mediaCycles - cycles.MediaCount());
            if (!cycles.Medium([&] { return runDevices(share); })) {
                std::printf("FAIL: the agent did not take media cycle %d\n", cycles.MediaCount());
                ++failures;
            }
            if (cycles.MediaCount() % 20 == 0) {
                std::printf("%4d media cycles, %4d device cycles, %llu s\n", cycles.MediaCount(),
                            cycles.DeviceCount(), (::GetTickCount64() - started) / 1000);
                std::fflush(stdout);
            }
        }
        if (failures == 0 && !runDevices(devicesFor(0))) {
            ++failures;
        }
        std::printf("%d device cycles and %d media cycles in %llu s\n", cycles.DeviceCount(),
                    cycles.MediaCount(), (::GetTickCount64() - started) / 1000);

        if (!AtomsGone()) {
            std::printf("FAIL: a command atom is left in the global table\n");
            ++failures;
        }
        // Every arrival handed the target its command, once. The target gives the atom back
        // before it logs the command, so the last line may come a moment after the atom went.
        int devices = 0;
        int media = 0;
        int lines = 0;
        probe::WaitFor(
            [&] {
                lines = LoggedCommands(log, &devices, &media);
                return lines >= cycles.DeviceCount() + cycles.MediaCount();
            },
            30000);
        std::printf("the target received %d device and %d media commands\n", devices, media);
        if (devices != cycles.DeviceCount() || media != cycles.MediaCount() ||
            lines != devices + media) {
            std::printf("FAIL: expected %d device and %d media commands and nothing else\n",
                        cycles.DeviceCount(), cycles.MediaCount());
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
