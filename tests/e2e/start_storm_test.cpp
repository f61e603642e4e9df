// Many starts at once, as a logon with an impatient user or a badly written installer makes them:
// twenty copies of "prg517u.exe manuell" leave exactly one agent, and twenty "kill" calls at once
// end it once and leave no stop signal behind that would end the next agent at its first look.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "support/product_settings.h"
#include "support/window_probe.h"

using platform::win32::ScopedKernelHandle;

namespace {

constexpr wchar_t kWindowClass[] = FW_WIDE(FW_WINDOW_CLASS);
constexpr wchar_t kStopEventName[] = FW_WIDE(FW_STOP_EVENT);
constexpr int kStorm = 20;
// Twenty Wine processes starting at once on a loaded machine take their time.
constexpr DWORD kStormMilliseconds = 180000;

using Processes = std::vector<std::unique_ptr<e2e::AgentProcess>>;

// Starts the copies one right after the other, without waiting for any of them.
Processes StartMany(const wchar_t* arguments) {
    Processes processes;
    for (int i = 0; i < kStorm; ++i) {
        processes.push_back(std::make_unique<e2e::AgentProcess>(arguments));
    }
    return processes;
}

int CountEnded(const Processes& processes) {
    return static_cast<int>(std::count_if(processes.begin(), processes.end(),
                                          [](const auto& p) { return p->WaitForExit(0); }));
}

// The window of a running agent of any process, with the process it belongs to.
std::vector<HWND> AgentWindows(const Processes& processes) {
    std::vector<HWND> windows;
    for (const auto& process : processes) {
        for (HWND window : probe::TopLevelWindows(kWindowClass, process->Id())) {
            windows.push_back(window);
        }
    }
    return windows;
}

bool Answers(HWND window) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored) != 0;
}

class StartStorm : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2EStormBackup"};

private:
};

TEST_F(StartStorm, TwentyStartsLeaveOneAgentAndTwentyKillsEndItOnceWithoutALeftoverSignal) {
    Processes starts = StartMany(L"manuell");
    for (const auto& start : starts) {
        ASSERT_TRUE(start->Started());
    }
    // Every copy but one sees the agent of another and ends at once.
    EXPECT_TRUE(
        probe::WaitFor([&] { return CountEnded(starts) >= kStorm - 1; }, kStormMilliseconds));
    ASSERT_EQ(CountEnded(starts), kStorm - 1) << "not exactly one copy stayed";
    int running = -1;
    for (int i = 0; i < kStorm; ++i) {
        if (starts[i]->WaitForExit(0)) {
            EXPECT_EQ(starts[i]->ExitCode(), 0u) << "copy " << i;
        } else {
            running = i;
        }
    }
    ASSERT_NE(running, -1);
    HWND window = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] { return (window = probe::FindTopLevel(kWindowClass, starts[running]->Id())); }, 60000))
        << "the remaining copy has no window";
    EXPECT_TRUE(Answers(window));
    EXPECT_EQ(AgentWindows(starts).size(), 1u) << "more than one agent window";
    EXPECT_FALSE(starts[running]->WaitForExit(0));

    // Twenty kills at once: each ends with 0, and the agent ends once.
    Processes kills = StartMany(L"kill");
    EXPECT_TRUE(probe::WaitFor([&] { return CountEnded(kills) == kStorm; }, kStormMilliseconds));
    for (int i = 0; i < kStorm; ++i) {
        ASSERT_TRUE(kills[i]->WaitForExit(0)) << "kill " << i << " still runs";
        EXPECT_EQ(kills[i]->ExitCode(), 0u) << "kill " << i;
    }
    ASSERT_TRUE(starts[running]->WaitForExit(30000)) << "the agent did not end";
    EXPECT_EQ(starts[running]->ExitCode(), 0u);

    // With every process of the storm gone, so is the stop event: nothing is left signalled.
    ::SetLastError(0);
    ScopedKernelHandle left(::OpenEventW(SYNCHRONIZE, FALSE, kStopEventName));
    EXPECT_FALSE(left) << "a stop event outlived the storm";
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The next agent starts, finds no signal at its first looks and keeps running.
    e2e::AgentProcess next(L"manuell");
    ASSERT_TRUE(next.Started());
    HWND nextWindow = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] { return (nextWindow = probe::FindTopLevel(kWindowClass, next.Id())); }, 60000))
        << "the next agent has no window";
    ScopedKernelHandle event(::OpenEventW(SYNCHRONIZE, FALSE, kStopEventName));
    ASSERT_TRUE(event) << "the next agent has no stop event";
    EXPECT_EQ(::WaitForSingleObject(event.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the next agent's stop event is signalled";
    // It polls its event every 1.5 seconds: a leftover signal would end it within two polls.
    EXPECT_FALSE(next.WaitForExit(3500)) << "the next agent ended by itself";
    EXPECT_TRUE(Answers(nextWindow));

    EXPECT_EQ(e2e::RunAgent(L"kill", 60000), 0u);
    EXPECT_TRUE(next.WaitForExit(30000));
}

}  // namespace
