// A long run of the real agent with the sample target: many device arrivals and removals and
// media insertions and removals, then a look at what the run left behind. Run by scripts/soak,
// by hand. Every cycle waits for what it counts: after an arrival, until the target has logged
// the command it was handed (the target appends one line to its log per command), and only then
// sends the removal. A removal while the match or the target's start is still under way would
// rightly leave the arrival without a command. The wait has a bound: 45 seconds while the target
// is not running yet (the agent starts it and waits up to 30 seconds for its window), 15 seconds
// once it runs. A command that does not come within its bound fails its cycle with a line of its
// own, and the run goes on; after ten failed cycles it stops.
//
// Media events are two seconds apart at least (or the agent takes them for repeats of one
// insertion), so the media cycles set the pace: about four seconds each. Device events are not
// debounced; the device cycles run in the two seconds after each removal of the medium, where
// they cost no time of their own. In Wine's desktop a device cycle takes a fraction of a second;
// as bare X windows without a window manager it takes about two, because hiding the window waits
// for a window manager.
//
//   soak.exe [device-cycles] [media-cycles]
//
// Exit code 0 when every arrival handed its command to the target within its bound, once,
// nothing was left behind, and the agent still answers and ends on "kill".
#include "platform/win32/win32.h"

#include <dbt.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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
constexpr wchar_t kTargetClass[] = L"FwSoakTarget";

// How long a cycle waits for its command: while the target is not running, its start and the
// agent's wait for its window (30 seconds at most) come first.
constexpr DWORD kFirstCommandMilliseconds = 45000;
constexpr DWORD kCommandMilliseconds = 15000;
// A run whose agent has stopped handing commands over ends here rather than after hours.
constexpr int kMostFailedCycles = 10;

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

// The target's log, read as it grows: one line per command the target received, in UTF-8. Only
// whole lines count; a line the target is still writing is read at the next look.
class TargetLog {
public:
    explicit TargetLog(std::wstring path) : path_(std::move(path)) {}

    const std::vector<std::string>& Lines() {
        std::ifstream file(path_.c_str(), std::ios::binary);
        if (file && file.seekg(static_cast<std::streamoff>(read_))) {
            const std::string text{std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>()};
            std::size_t start = 0;
            for (std::size_t end = text.find('\n'); end != std::string::npos;
                 end = text.find('\n', start)) {
                std::string line = text.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                lines_.push_back(std::move(line));
                start = end + 1;
            }
            read_ += start;
        }
        return lines_;
    }

private:
    std::wstring path_;
    std::size_t read_ = 0;
    std::vector<std::string> lines_;
};

std::string Narrow(const wchar_t* text) {
    return std::string(text, text + std::wcslen(text));  // the commands of this run are ASCII
}

// Waits until the agent's list holds `rows` rows: the agent takes an event at once and matches
// it on its worker, so its result (and its launch) comes a moment after the event.
bool RowsBecome(HWND agent, LRESULT rows) {
    return probe::WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(agent, 1000), LVM_GETITEMCOUNT, 0, 0) == rows; },
        30000);
}

// The cycles of the run and the pace that media events need. Each arrival is matched, and its
// target has logged its command, before the removal comes. A cycle fails (and the run goes on)
// when its command does not come within its bound or is not the one its arrival asked for, or
// when the target receives a command that no cycle asked for; the functions answer false only
// when the agent did not take an event, which ends the run.
class Cycles {
public:
    Cycles(HWND agent, TargetLog& log) : agent_(agent), log_(log) {}

    bool Device() {
        ++devices_;
        const Expected expected = Expect("device", devices_, deviceCommand_);
        if (!SendDevice(agent_, DBT_DEVICEARRIVAL) || !RowsBecome(agent_, 1)) {
            return false;
        }
        CommandCame(expected);
        return SendDevice(agent_, DBT_DEVICEREMOVECOMPLETE) && RowsBecome(agent_, 0);
    }
    // The arrival and the removal of the medium, each far enough from the media event before it.
    // `between` runs in the wait after the removal.
    template <typename Between>
    bool Medium(Between between) {
        ++media_;
        const Expected expected = Expect("media", media_, mediaCommand_);
        if (!MediaEvent(DBT_DEVICEARRIVAL) || !RowsBecome(agent_, 1)) {
            return false;
        }
        CommandCame(expected);
        if (!MediaEvent(DBT_DEVICEREMOVECOMPLETE) || !RowsBecome(agent_, 0)) {
            return false;
        }
        return between();
    }
    int DeviceCount() const { return devices_; }
    int MediaCount() const { return media_; }
    int Failed() const { return failed_; }
    int CommandsCame() const { return came_; }
    ULONGLONG SlowestMilliseconds() const { return slowest_; }

private:
    struct Expected {
        const char* kind;
        int cycle;
        const std::string* command;
        DWORD bound;
        ULONGLONG since;
    };

    // Taken before the arrival is sent: what its command must be, and how long it may take.
    Expected Expect(const char* kind, int cycle, const std::string& command) {
        const std::vector<std::string>& lines = log_.Lines();
        if (lines.size() > counted_) {
            std::printf(
                "FAIL: before %s cycle %d the target received %zu command(s) that no "
                "arrival asked for, the first: %s\n",
                kind, cycle, lines.size() - counted_, lines[counted_].c_str());
            counted_ = lines.size();
            ++failed_;
        }
        const DWORD bound = ::FindWindowW(kTargetClass, nullptr) != nullptr
                                ? kCommandMilliseconds
                                : kFirstCommandMilliseconds;
        return {kind, cycle, &command, bound, ::GetTickCount64()};
    }

    void CommandCame(const Expected& expected) {
        const bool came =
            probe::WaitFor([&] { return log_.Lines().size() > counted_; }, expected.bound);
        if (!came) {
            std::printf(
                "FAIL: %s cycle %d: the target received no command within %lu s of the "
                "arrival\n",
                expected.kind, expected.cycle, static_cast<unsigned long>(expected.bound / 1000));
            ++failed_;
            return;
        }
        ++came_;
        slowest_ = std::max(slowest_, ::GetTickCount64() - expected.since);
        const std::string& line = log_.Lines()[counted_++];
        if (line != *expected.command) {
            std::printf("FAIL: %s cycle %d: the target received another command: %s\n",
                        expected.kind, expected.cycle, line.c_str());
            ++failed_;
        }
    }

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
    TargetLog& log_;
    const std::string deviceCommand_ = Narrow(kDeviceCommand);
    const std::string mediaCommand_ = Narrow(kMediaCommand);
    std::size_t counted_ = 0;  // the log's lines that a cycle has accounted for
    ULONGLONG lastMedia_ = 0;
    ULONGLONG slowest_ = 0;
    int devices_ = 0;
    int media_ = 0;
    int failed_ = 0;
    int came_ = 0;
};

// What the agent does instead of running with its window hidden, for the line of a failed start.
std::wstring WhyNotUp(e2e::AgentProcess& agent, HWND window) {
    if (!agent.Started()) {
        return L"it did not start (error " + std::to_wstring(agent.StartError()) + L")";
    }
    if (agent.WaitForExit(0)) {
        return L"it ended with exit code " + std::to_wstring(agent.ExitCode());
    }
    if (HWND box = e2e::FindMessageBox(agent.Id())) {
        std::wstring text = L"a message box is open:";
        for (const std::wstring& line : e2e::StaticTexts(box)) {
            text += L" " + line;
        }
        return text;
    }
    return window == nullptr ? L"no main window came up" : L"its window stayed visible";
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
                                        window = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS),
                                                                     agent.Id());
                                        return window != nullptr && !::IsWindowVisible(window);
                                    },
                                    30000)) {
            std::printf("the agent did not come up: %ls\n", WhyNotUp(agent, window).c_str());
            return 2;
        }
        ::Sleep(2100);  // media events right after the start count as the start's own
        const ULONGLONG started = ::GetTickCount64();

        std::printf(
            "each arrival waits for the target's command before its removal: up to "
            "%lu s while the target starts, %lu s once it runs\n",
            static_cast<unsigned long>(kFirstCommandMilliseconds / 1000),
            static_cast<unsigned long>(kCommandMilliseconds / 1000));
        // The first cycles start the target and settle every lazy allocation.
        TargetLog targetLog(log);
        Cycles cycles(window, targetLog);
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
        auto goOn = [&] { return failures == 0 && cycles.Failed() < kMostFailedCycles; };
        auto runDevices = [&](int count) {
            for (int i = 0; i < count && goOn(); ++i) {
                if (!cycles.Device()) {
                    std::printf("FAIL: the agent did not take device cycle %d\n",
                                cycles.DeviceCount());
                    return false;
                }
            }
            return true;
        };
        while (goOn() && cycles.MediaCount() < mediaCycles) {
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
        if (goOn() && !runDevices(devicesFor(0))) {
            ++failures;
        }
        if (cycles.Failed() >= kMostFailedCycles) {
            std::printf("FAIL: the run stopped after %d failed cycles\n", cycles.Failed());
        }
        failures += cycles.Failed();
        std::printf("%d device cycles and %d media cycles in %llu s, %d of them failed\n",
                    cycles.DeviceCount(), cycles.MediaCount(),
                    (::GetTickCount64() - started) / 1000, cycles.Failed());
        if (cycles.CommandsCame() > 0) {
            std::printf(
                "%d commands came within their bounds, the slowest %llu ms after its "
                "arrival\n",
                cycles.CommandsCame(), cycles.SlowestMilliseconds());
        }

        if (AtomsGone()) {
            std::printf("no command atom is left in the global table\n");
        } else {
            std::printf("FAIL: a command atom is left in the global table\n");
            ++failures;
        }
        // Every arrival handed the target its command, once, and nothing else came. The target
        // gives the atom back before it logs the command, so a late one's line may come a moment
        // after its atom went.
        const std::size_t expected =
            static_cast<std::size_t>(cycles.DeviceCount() + cycles.MediaCount());
        probe::WaitFor([&] { return targetLog.Lines().size() > expected; }, 1000);
        const std::vector<std::string>& lines = targetLog.Lines();
        const auto devices = std::count(lines.begin(), lines.end(), Narrow(kDeviceCommand));
        const auto media = std::count(lines.begin(), lines.end(), Narrow(kMediaCommand));
        std::printf("the target received %d device and %d media commands\n",
                    static_cast<int>(devices), static_cast<int>(media));
        if (devices != cycles.DeviceCount() || media != cycles.MediaCount() ||
            lines.size() != expected) {
            std::printf(
                "FAIL: expected %d device and %d media commands and nothing else, the "
                "log has %zu lines\n",
                cycles.DeviceCount(), cycles.MediaCount(), lines.size());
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
    if (HWND target = ::FindWindowW(kTargetClass, nullptr)) {
        ::PostMessageW(target, WM_CLOSE, 0, 0);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kLauncherKey);
    ::DeleteFileW(L"M:\\soak.abc");
    std::printf(failures == 0 ? "soak passed\n" : "soak FAILED\n");
    return failures == 0 ? 0 : 1;
}
