#include <memory>

#include "child.h"
#include "clock.h"
#include "figures.h"

namespace bench {

namespace {

struct StartTimes {
    double toIcon = -1;    // to the icon in the notification area
    double toAnswer = -1;  // to the first sent message answered after that: the thread is free
};

// Seconds from the start of the process to its icon in the notification area, and to its thread
// answering a sent message; negative when the icon did not come within 60 s.
StartTimes TimeToIcon(std::unique_ptr<Child>& child, const wchar_t* program,
                      const wchar_t* arguments, const wchar_t* className, HWND* window) {
    StartTimes times;
    const double start = Now();
    child = std::make_unique<Child>(program, arguments);
    while (child->Started() && Now() - start < 60) {
        *window = FindWindowOf(className, child->Id());
        if (*window && TrayIconExists(*window, kTrayIconId)) {
            times.toIcon = Now() - start;
            DWORD_PTR ignored = 0;
            if (::SendMessageTimeoutW(*window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored)) {
                times.toAnswer = Now() - start;
            }
            return times;
        }
        if (!child->Running()) {
            break;
        }
        ::Sleep(1);
    }
    return times;
}

StartTimes AgentStart() {
    std::unique_ptr<Child> agent;
    HWND window = nullptr;
    const StartTimes times = TimeToIcon(agent, kAgentProgram, L"manuell", kAgentClass, &window);
    SignalAgentStop();
    agent->WaitForExit(15000);
    return times;
}

StartTimes BareStart() {
    std::unique_ptr<Child> bare;
    HWND window = nullptr;
    const StartTimes times = TimeToIcon(bare, kBareProgram, L"", kBareClass, &window);
    if (window) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    bare->WaitForExit(15000);
    return times;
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
    Figure toAnswer{"P3 start to first answer", "ms", {}, {}, ""};
    Figure bareStart{"P3 process start to end (kill)", "ms", {}, {}, ""};
    auto add = [&](const StartTimes& agent, const StartTimes& bare) {
        Add(toIcon.subject, agent.toIcon);
        Add(toIcon.floor, bare.toIcon);
        Add(toAnswer.subject, agent.toAnswer);
        Add(toAnswer.floor, bare.toAnswer);
    };
    // Once each before measuring: the first start fills the language catalogue and Wine's caches.
    AgentStart();
    BareStart();
    for (int run = 0; run < runs; ++run) {
        // Alternating who goes first spreads a drift of the machine's load over both.
        if (run % 2 == 0) {
            const StartTimes agent = AgentStart();
            add(agent, BareStart());
        } else {
            const StartTimes bare = BareStart();
            add(AgentStart(), bare);
        }
        Add(bareStart.subject, StartToEnd(kAgentProgram, L"kill"));
        Add(bareStart.floor, StartToEnd(kBareProgram, L"--exit"));
    }
    toIcon.note = "floor: hidden window, tray icon, 1500 ms timer (fw_bench_bare_tray.exe)";
    toAnswer.note = "after the icon, until the thread answers a sent message (WM_NULL)";
    bareStart.note = "agent `kill` with no agent running, against the bare program's `--exit`";
    return {toIcon, toAnswer, bareStart};
}

}  // namespace bench
