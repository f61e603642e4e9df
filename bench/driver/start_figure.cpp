#include <memory>

#include "child.h"
#include "clock.h"
#include "figures.h"

namespace bench {

namespace {

// Seconds from the start of the process to its icon in the notification area; negative when
// the icon did not come within 60 s.
double TimeToIcon(std::unique_ptr<Child>& child, const wchar_t* program, const wchar_t* arguments,
                  const wchar_t* className, HWND* window) {
    const double start = Now();
    child = std::make_unique<Child>(program, arguments);
    while (child->Started() && Now() - start < 60) {
        *window = FindWindowOf(className, child->Id());
        if (*window && TrayIconExists(*window, kTrayIconId)) {
            return Now() - start;
        }
        if (!child->Running()) {
            break;
        }
        ::Sleep(1);
    }
    return -1;
}

double AgentToIcon() {
    std::unique_ptr<Child> agent;
    HWND window = nullptr;
    const double seconds = TimeToIcon(agent, kAgentProgram, L"manuell", kAgentClass, &window);
    SignalAgentStop();
    agent->WaitForExit(15000);
    return seconds;
}

double BareToIcon() {
    std::unique_ptr<Child> bare;
    HWND window = nullptr;
    const double seconds = TimeToIcon(bare, kBareProgram, L"", kBareClass, &window);
    if (window) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    bare->WaitForExit(15000);
    return seconds;
}

// Seconds from the start of the process to its end.
double StartToEnd(const wchar_t* program, const wchar_t* arguments) {
    const double start = Now();
    Child child(program, arguments);
    return child.Started() && child.WaitForExit(30000) ? Now() - start : -1;
}

void Add(std::vector<double>& values, double seconds) {
    if (seconds >= 0) {
        values.push_back(seconds * 1000);
    }
}

}  // namespace

std::vector<Figure> MeasureStart(int runs) {
    Figure toIcon{"P3 start to tray icon", "ms", {}, {}, ""};
    Figure bareStart{"P3 process start to end (kill)", "ms", {}, {}, ""};
    // Once each before measuring: the first start fills the language catalogue and Wine's caches.
    AgentToIcon();
    BareToIcon();
    for (int run = 0; run < runs; ++run) {
        // Alternating who goes first spreads a drift of the machine's load over both.
        if (run % 2 == 0) {
            Add(toIcon.subject, AgentToIcon());
            Add(toIcon.floor, BareToIcon());
        } else {
            Add(toIcon.floor, BareToIcon());
            Add(toIcon.subject, AgentToIcon());
        }
        Add(bareStart.subject, StartToEnd(kAgentProgram, L"kill"));
        Add(bareStart.floor, StartToEnd(kBareProgram, L"--exit"));
    }
    toIcon.note = "floor: hidden window, tray icon, 1500 ms timer (fw_bench_bare_tray.exe)";
    bareStart.note = "agent `kill` with no agent running, against the bare program's `--exit`";
    return {toIcon, bareStart};
}

}  // namespace bench
