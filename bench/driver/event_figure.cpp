#include "platform/win32/win32.h"

#include <cstdio>
#include <string>

#include "child.h"
#include "clock.h"
#include "event_floor.h"
#include "figures.h"
#include "launcher_setup.h"
#include "target.h"

namespace bench {

namespace {

// The agent takes media events less than two seconds apart for repeats of one insertion.
constexpr double kEventSpacingSeconds = 2.6;
constexpr DWORD kCommandTimeout = 300000;

// The medium of a size: its own drive, so that every size has its own root.
std::wstring DriveFor(int files) {
    return files <= 100 ? L"M:" : L"N:";
}

// Waits until the agent's thread is free (a hidden window can keep it busy for a while).
void WaitUntilIdle(HWND agent) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(agent, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
}

class EventRun {
public:
    EventRun(TargetWindow& target, HWND agent, const std::wstring& drive)
        : target_(target),
          agent_(agent),
          drive_(drive),
          expected_(L"[open(\"" + drive + L"\\" + kClaimedFile + L"\")]") {}

    // Seconds from sending the record to the target's command; negative on failure.
    double Agent() {
        const double wait = lastAgentEvent_ + kEventSpacingSeconds - Now();
        if (wait > 0) {
            ::Sleep(static_cast<DWORD>(wait * 1000) + 1);
        }
        WaitUntilIdle(agent_);
        target_.Arm();
        const double start = Now();
        lastAgentEvent_ = start;
        if (!SendVolumeArrival(agent_, drive_, kCommandTimeout)) {
            return -1;
        }
        return Received(start);
    }

    double Floor() {
        target_.Arm();
        const double start = Now();
        if (!FloorEvent(drive_ + L"\\")) {
            return -1;
        }
        return Received(start);
    }

private:
    double Received(double start) {
        double arrival = 0;
        std::wstring command;
        if (!target_.WaitForCommand(kCommandTimeout, &arrival, &command) || command != expected_) {
            return -1;
        }
        return arrival - start;
    }

    TargetWindow& target_;
    HWND agent_;
    std::wstring drive_;
    std::wstring expected_;
    double lastAgentEvent_ = -100;
};

void Add(std::vector<double>& values, double seconds, const char* who, const Figure& figure) {
    if (seconds >= 0) {
        values.push_back(seconds * 1000);
    } else {
        std::printf("%s: the %s run did not deliver the command\n", figure.name.c_str(), who);
    }
}

}  // namespace

std::vector<Figure> MeasureEvent(const std::vector<EventSize>& sizes, int runs) {
    std::vector<Figure> figures;
    LauncherEntries entries;
    TargetWindow target(kTargetClass);
    if (!target.Created()) {
        std::printf("P1: the target window could not be made\n");
        return figures;
    }
    for (const EventSize& size : sizes) {
        Figure figure{"P1 event to command " + std::to_string(size.entries) + " x " +
                          std::to_string(size.files),
                      "ms",
                      {},
                      {},
                      ""};
        const std::wstring drive = DriveFor(size.files);
        if (!PrepareMedium(drive, size.files) || !entries.Write(size.entries)) {
            figure.note = "the medium or the entries could not be made";
            figures.push_back(figure);
            continue;
        }
        Child agent(kAgentProgram, L"manuell");
        HWND window = nullptr;
        const double start = Now();
        while (agent.Running() && Now() - start < 60 &&
               !((window = FindWindowOf(kAgentClass, agent.Id())) &&
                 TrayIconExists(window, kTrayIconId))) {
            ::Sleep(10);
        }
        if (!window) {
            figure.note = "the agent did not come up";
            figures.push_back(figure);
            continue;
        }
        // The agent takes media events of its first two seconds for its start's own.
        ::Sleep(2500);
        EventRun run(target, window, drive);
        // Once each before measuring: the target has been launched once, and caches are warm.
        run.Agent();
        run.Floor();
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                Add(figure.subject, run.Agent(), "agent", figure);
                Add(figure.floor, run.Floor(), "floor", figure);
            } else {
                Add(figure.floor, run.Floor(), "floor", figure);
                Add(figure.subject, run.Agent(), "agent", figure);
            }
        }
        WaitUntilIdle(window);
        SignalAgentStop();
        agent.WaitForExit(15000);
        figures.push_back(figure);
    }
    if (!figures.empty()) {
        figures.front().note =
            "entries x files; 3 file elements of 2 alternatives each; floor: the same registry "
            "reads, searches and atom in one process";
    }
    return figures;
}

}  // namespace bench
