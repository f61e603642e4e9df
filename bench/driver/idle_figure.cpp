/*
 * Measures what the agent costs while it has little or nothing to do, against the bare tray
 * program running beside it. Both measurements start the two programs, wait for both icons, let
 * time pass, read the figures through process handles and ids, and stop both before the next run.
 * MeasureIdle takes one footprint and then counts context switches over a further span, while
 * MeasureRestAfterEvent sends one medium arrival and reads memory and threads twice. Memory,
 * handle and thread values that the system does not report are left out instead of being entered
 * as zeros.
 */
#include "platform/win32/win32.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "child.h"
#include "clock.h"
#include "figures.h"
#include "launcher_setup.h"
#include "wakeups.h"

namespace bench {

namespace {

// All fields start at 0 and keep it when their query fails, which AddIfAny later takes as "not
// reported".
struct Footprint {
    double workingSetKiB = 0;
    double privateKiB = 0;  // 0 where the system does not say
    double handles = 0;
};

Footprint FootprintOf(HANDLE process) {
    Footprint footprint;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // The structure is the longer variant passed through a pointer to the shorter one; the size
    // tells the system that PrivateUsage is to be filled in as well.
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                               sizeof counters)) {
        footprint.workingSetKiB = static_cast<double>(counters.WorkingSetSize) / 1024;
        footprint.privateKiB = static_cast<double>(counters.PrivateUsage) / 1024;
    }
    DWORD handles = 0;
    if (::GetProcessHandleCount(process, &handles)) {
        footprint.handles = handles;
    }
    return footprint;
}

// Polls every 10 ms for at most 60 s and gives up early when the program has ended. The window
// alone is not enough: it can exist before its icon does, and the measurement needs a program that
// has finished starting.
bool WaitForIcon(Child& child, const wchar_t* className) {
    const double start = Now();
    while (Now() - start < 60 && child.Running()) {
        HWND window = FindWindowOf(className, child.Id());
        if (window && TrayIconExists(window, kTrayIconId)) {
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

// The threads of the process at this moment; 0 where the system does not say.
double ThreadsOf(DWORD processId) {
    // A thread snapshot covers the whole system and ignores the process id passed here, so the
    // loop has to pick out the threads by their owner.
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    double threads = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        threads += entry.th32OwnerProcessID == processId ? 1 : 0;
    }
    ::CloseHandle(snapshot);
    return threads;
}

// A 0 stands for "not reported" and must not enter the series as if it had been measured. The
// subject and the floor are filtered separately, so their series can differ in length.
void AddIfAny(std::vector<double>& values, double value) {
    if (value > 0) {
        values.push_back(value);
    }
}

}  // namespace

std::vector<Figure> MeasureIdle(int runs, int idleSeconds, int wakeSeconds) {
    Figure workingSet{"P2 idle working set", "KiB", {}, {}, ""};
    Figure privateBytes{"P2 idle private bytes", "KiB", {}, {}, ""};
    Figure handles{"P2 idle handles", "count", {}, {}, ""};
    Figure wakeups{"P2 idle wake-ups", "per 10 s", {}, {}, ""};
    for (int run = 0; run < runs; ++run) {
        // Both start at the same moment, so that both see the same load of the machine.
        Child agent(kAgentProgram, L"manuell");
        Child bare(kBareProgram, L"");
        if (!WaitForIcon(agent, kAgentClass) || !WaitForIcon(bare, kBareClass)) {
            std::printf("idle run %d: a program did not come up\n", run);
            // Leaving the turn destroys both Child objects, which terminate what still runs, so a
            // failed run leaves no program behind for the next one.
            continue;
        }
        ::Sleep(static_cast<DWORD>(idleSeconds) * 1000);
        // The footprints are read before the wake-up count begins, one right after the other, so
        // that both programs have been idle for about the same time.
        const Footprint agentFootprint = FootprintOf(agent.Handle());
        const Footprint bareFootprint = FootprintOf(bare.Handle());
        AddIfAny(workingSet.subject, agentFootprint.workingSetKiB);
        AddIfAny(workingSet.floor, bareFootprint.workingSetKiB);
        AddIfAny(privateBytes.subject, agentFootprint.privateKiB);
        AddIfAny(privateBytes.floor, bareFootprint.privateKiB);
        AddIfAny(handles.subject, agentFootprint.handles);
        AddIfAny(handles.floor, bareFootprint.handles);

        // The switches are looked up by program path and not by process id, so another running
        // instance of the same program could be mistaken for the child.
        const std::wstring agentPath = BuildFolder() + kAgentProgram;
        const std::wstring barePath = BuildFolder() + kBareProgram;
        const std::optional<long long> agentBefore = VoluntarySwitches(agentPath);
        const std::optional<long long> bareBefore = VoluntarySwitches(barePath);
        ::Sleep(static_cast<DWORD>(wakeSeconds) * 1000);
        const std::optional<long long> agentAfter = VoluntarySwitches(agentPath);
        const std::optional<long long> bareAfter = VoluntarySwitches(barePath);
        // A run counts only with all four readings, which keeps the subject and the floor in
        // pairs. The counts run on from earlier, so only their difference belongs to the span.
        if (agentBefore && bareBefore && agentAfter && bareAfter) {
            // Scales to ten seconds: with wakeSeconds 30 the factor is 1/3, and the 20 ticks of a
            // 1500 ms timer in that time become 6.7.
            const double per10s = 10.0 / wakeSeconds;
            wakeups.subject.push_back(static_cast<double>(*agentAfter - *agentBefore) * per10s);
            wakeups.floor.push_back(static_cast<double>(*bareAfter - *bareBefore) * per10s);
        }

        // Both are told to end before either is waited for, so they close side by side. One that
        // takes longer than its 15 s is terminated by its destructor at the end of the turn.
        SignalAgentStop();
        HWND bareWindow = FindWindowOf(kBareClass, bare.Id());
        if (bareWindow) {
            ::PostMessageW(bareWindow, WM_CLOSE, 0, 0);
        }
        agent.WaitForExit(15000);
        bare.WaitForExit(15000);
    }
    // Whether the system reports a value shows only after all runs; the series is also empty when
    // no run came as far as the reading.
    if (privateBytes.subject.empty()) {
        privateBytes.note = "the system reports no private bytes (PrivateUsage 0)";
    }
    if (handles.subject.empty()) {
        handles.note = "the system reports no handle count";
    }
    wakeups.note = wakeups.subject.empty()
                       ? "no per-process count of wake-ups here (only under Wine, from /proc)"
                       : "voluntary context switches of all threads, from Linux /proc under Wine; "
                         "the 1500 ms timer alone is 6.7 per 10 s";
    return {workingSet, privateBytes, handles, wakeups};
}

std::vector<Figure> MeasureRestAfterEvent(int runs, int busySeconds, int restSeconds) {
    // A medium arrives once right after the start (no entry claims it): the agent's worker has
    // had work. Measured while the worker still waits for more (what the agent kept for its
    // whole run before its worker ended when idle) and again once it has been idle long enough.
    Figure busySet{"P2 working set, worker alive", "KiB", {}, {}, ""};
    Figure restSet{"P2 working set, at rest", "KiB", {}, {}, ""};
    Figure busyThreads{"P2 threads, worker alive", "count", {}, {}, ""};
    Figure restThreads{"P2 threads, at rest", "count", {}, {}, ""};
    for (int run = 0; run < runs; ++run) {
        Child agent(kAgentProgram, L"manuell");
        Child bare(kBareProgram, L"");
        if (!WaitForIcon(agent, kAgentClass) || !WaitForIcon(bare, kBareClass)) {
            std::printf("rest run %d: a program did not come up\n", run);
            continue;
        }
        ::Sleep(2100);  // past the agent's start-up quiet time
        HWND agentWindow = FindWindowOf(kAgentClass, agent.Id());
        // Without a delivered arrival the worker would have had no work, and the readings would
        // describe another state; the run is dropped.
        if (agentWindow == nullptr || !SendVolumeArrival(agentWindow, L"M:", 30000)) {
            std::printf("rest run %d: the medium did not reach the agent\n", run);
            continue;
        }
        ::Sleep(static_cast<DWORD>(busySeconds) * 1000);
        // Both programs are read in the same order each time, and the bare one, which gets no
        // event, shows what the system itself changes in the meantime.
        AddIfAny(busySet.subject, FootprintOf(agent.Handle()).workingSetKiB);
        AddIfAny(busySet.floor, FootprintOf(bare.Handle()).workingSetKiB);
        AddIfAny(busyThreads.subject, ThreadsOf(agent.Id()));
        AddIfAny(busyThreads.floor, ThreadsOf(bare.Id()));
        ::Sleep(static_cast<DWORD>(restSeconds) * 1000);
        // The same two processes again, so the difference from the first reading comes from the
        // time passed and not from a new start. The worker has now had busySeconds + restSeconds
        // without a further event from here: 10 and 80 make 90 s.
        AddIfAny(restSet.subject, FootprintOf(agent.Handle()).workingSetKiB);
        AddIfAny(restSet.floor, FootprintOf(bare.Handle()).workingSetKiB);
        AddIfAny(restThreads.subject, ThreadsOf(agent.Id()));
        AddIfAny(restThreads.floor, ThreadsOf(bare.Id()));

        SignalAgentStop();
        // The window is looked up by process id, so only this run's bare program is closed; if it
        // is already gone, nothing is posted.
        if (HWND bareWindow = FindWindowOf(kBareClass, bare.Id())) {
            ::PostMessageW(bareWindow, WM_CLOSE, 0, 0);
        }
        agent.WaitForExit(15000);
        bare.WaitForExit(15000);
    }
    // For the second reading to find the worker ended, the two waits together must be longer than
    // this minute.
    restThreads.note = "the worker ends a minute after its last work";
    return {busySet, restSet, busyThreads, restThreads};
}

}  // namespace bench
