#include "platform/win32/win32.h"

#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "child.h"
#include "clock.h"
#include "figures.h"
#include "launcher_setup.h"
#include "support/usbio_standin.h"
#include "target.h"

namespace bench {

namespace {

// A program that polls a window as a busy sender would: one WM_NULL every 20 ms.
constexpr DWORD kProbeGapMilliseconds = 20;
constexpr wchar_t kSlowClass[] = L"FwBenchSlowTarget";
// How long an arrival may take to be taken in (the agent answers it before its match runs).
constexpr DWORD kArrivalTimeout = 120000;

// Sends WM_NULL to a window every 20 ms on a thread of its own, each waited for until it is
// answered, and keeps the longest wait.
class Prober {
public:
    explicit Prober(HWND window)
        : thread_([this, window] {
              while (!stop_) {
                  const double start = Now();
                  DWORD_PTR ignored = 0;
                  const bool answered = ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL,
                                                              120000, &ignored) != 0;
                  const double took = Now() - start;
                  if (!answered) {
                      failed_ = true;
                  }
                  slowest_ = std::max(slowest_.load(), took);
                  ++probes_;
                  ::Sleep(kProbeGapMilliseconds);
              }
          }) {}
    ~Prober() { Stop(); }
    Prober(const Prober&) = delete;
    Prober& operator=(const Prober&) = delete;

    // Milliseconds of the slowest answer; negative when a probe went unanswered.
    double Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return failed_ || probes_ == 0 ? -1 : slowest_ * 1000;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<double> slowest_{0};
    std::atomic<int> probes_{0};
    std::thread thread_;
};

// The agent and the bare window probed side by side while `scenario` runs; the scenario answers
// whether what it waited for happened.
template <typename Scenario>
void ProbeDuring(HWND agent, HWND bare, Figure& figure, Scenario&& scenario) {
    Prober agentProbe(agent);
    Prober bareProbe(bare);
    const bool happened = scenario();
    const double agentSlowest = agentProbe.Stop();
    const double bareSlowest = bareProbe.Stop();
    if (!happened) {
        std::printf("%s: what the run waited for did not happen\n", figure.name.c_str());
        return;
    }
    if (agentSlowest < 0 || bareSlowest < 0) {
        std::printf("%s: a probe went unanswered\n", figure.name.c_str());
        return;
    }
    figure.subject.push_back(agentSlowest);
    figure.floor.push_back(bareSlowest);
}

// The medium of the match: the drive of the size (bench/run links O: to 100,000 files).
std::wstring DriveFor(int files) {
    return files <= 100 ? L"M:" : files <= 10000 ? L"N:" : L"O:";
}

bool WaitUntil(double seconds, const auto& condition) {
    const double end = Now() + seconds;
    while (!condition()) {
        if (Now() >= end) {
            return false;
        }
        ::Sleep(20);
    }
    return true;
}

std::wstring SlowLog() {
    return BuildFolder() + L"..\\bench-slow-target.log";
}

bool SlowTargetLogged() {
    std::ifstream log(SlowLog().c_str(), std::ios::binary);
    std::string line;
    return static_cast<bool>(std::getline(log, line));
}

// Ends the slow target, whether its window came or not.
void CloseSlowTarget() {
    const std::wstring pending = std::wstring(kSlowClass) + L" (coming up)";
    for (HWND window : {::FindWindowW(kSlowClass, nullptr),
                        ::FindWindowExW(HWND_MESSAGE, nullptr, pending.c_str(), nullptr)}) {
        if (window != nullptr) {
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &ignored);
        }
    }
    WaitUntil(10, [&] {
        return ::FindWindowW(kSlowClass, nullptr) == nullptr &&
               ::FindWindowExW(HWND_MESSAGE, nullptr, pending.c_str(), nullptr) == nullptr;
    });
}

}  // namespace

std::vector<Figure> MeasureSlowestAnswer(const AnswerSizes& sizes) {
    const std::string matchSize =
        std::to_string(sizes.matchEntries) + " entries x " + std::to_string(sizes.matchFiles);
    Figure slow{"P4 slowest answer, slow start", "ms", {}, {}, ""};
    Figure hung{"P4 slowest answer, hung device", "ms", {}, {}, ""};
    Figure match{"P4 slowest answer, match " + matchSize, "ms", {}, {}, ""};
    std::vector<Figure> figures;
    auto finish = [&](const std::string& failure) {
        if (!failure.empty()) {
            slow.note = failure;
        }
        figures = {slow, hung, match};
        return figures;
    };

    const std::wstring drive = DriveFor(sizes.matchFiles);
    LauncherEntries entries;
    TargetWindow target(kTargetClass);
    if (!target.Created() || !PrepareMedium(L"M:", 100) ||
        !PrepareMedium(drive, sizes.matchFiles)) {
        return finish("the media or the target window could not be made");
    }
    // A device whose descriptor requests the stand-in driver never completes (under Wine only:
    // on Windows the stand-in is no signed driver).
    std::unique_ptr<standin::Driver> driver;
    const standin::Device hungDevice{L"fw-bench-hung",
                                     0x7C4E,
                                     202,
                                     L"never read",
                                     0x0409,
                                     0x0230,
                                     standin::Fault::kDescriptorNeverCompletes};
    std::wstring driverFailure = L"the stand-in driver runs under Wine only";
    if (standin::RunsUnderWine()) {
        driver = std::make_unique<standin::Driver>(L"FwUsbIoStandinBench");
        driverFailure = driver->Install({hungDevice});
        if (driverFailure.empty()) {
            driverFailure = driver->Start();
        }
    }

    Child bare(kBareProgram, L"");
    Child agent(kAgentProgram, L"manuell");
    HWND bareWindow = nullptr;
    HWND agentWindow = nullptr;
    if (!WaitUntil(60, [&] {
            bareWindow = FindWindowOf(kBareClass, bare.Id());
            agentWindow = FindWindowOf(kAgentClass, agent.Id());
            return bareWindow && agentWindow && TrayIconExists(agentWindow, kTrayIconId);
        })) {
        return finish("the agent or the bare window did not come up");
    }
    // The agent takes media events of its first two seconds for its start's own.
    ::Sleep(2500);

    for (int run = 0; run < sizes.runs; ++run) {
        // A started program whose window comes late: the agent looks for it once a second.
        ::DeleteFileW(SlowLog().c_str());
        entries.Write(0);
        entries.Add(kSlowClass,
                    L"\"" + BuildFolder() + L"prg517u_sample.exe\" /class " + kSlowClass +
                        L" /log \"" + SlowLog() + L"\" /show-after " +
                        std::to_wstring(sizes.slowStartSeconds),
                    L"<1>claimed.abc;", L"");
        ProbeDuring(agentWindow, bareWindow, slow, [&] {
            return SendVolumeArrival(agentWindow, L"M:", kArrivalTimeout) &&
                   WaitUntil(sizes.slowStartSeconds + 30, SlowTargetLogged);
        });
        CloseSlowTarget();

        // A device request that hangs until the agent's bounded wait of 5 s calls it off.
        if (driverFailure.empty()) {
            ProbeDuring(agentWindow, bareWindow, hung, [&] {
                const bool sent =
                    standin::SendInterfaceRecord(agentWindow, DBT_DEVICEARRIVAL, hungDevice.Path());
                ::Sleep(5500);
                return sent;
            });
            standin::SendInterfaceRecord(agentWindow, DBT_DEVICEREMOVECOMPLETE, hungDevice.Path());
        }

        // A match over many files: the last entry claims the claimed file, in its last
        // alternative, for the target of this program.
        entries.Write(sizes.matchEntries, 1);
        ::Sleep(2100);
        target.Arm();
        ProbeDuring(agentWindow, bareWindow, match, [&] {
            double arrival = 0;
            std::wstring command;
            return SendVolumeArrival(agentWindow, drive, kArrivalTimeout) &&
                   target.WaitForCommand(600000, &arrival, &command);
        });
        ::Sleep(2100);
    }
    SignalAgentStop();
    agent.WaitForExit(15000);
    ::PostMessageW(bareWindow, WM_CLOSE, 0, 0);
    bare.WaitForExit(15000);

    if (!driverFailure.empty()) {
        hung.note = "not measured: " + std::string(driverFailure.begin(), driverFailure.end());
    }
    slow.note =
        "the slowest of the answers to a WM_NULL sent every 20 ms; floor: a bare window "
        "probed the same way at the same time; goal: within 50 ms of the floor";
    return finish({});
}

}  // namespace bench
