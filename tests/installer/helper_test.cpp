// The installers' helper, the one piece of code with which both installers stop a running agent
// (the package's custom action StopAgent and the setup program's FwStopAgent share it): its
// contract against real agents, once for both. Runs in a Wine prefix of its own.
#include <chrono>
#include <cwchar>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "installer/installer_support.h"
#include "platform/win32/scoped_handle.h"

using namespace installer_test;
using platform::win32::ScopedKernelHandle;

namespace {

using StopAgentFunction = int(__stdcall*)(const wchar_t*, const wchar_t*);
using StartFunction = int(__stdcall*)(const wchar_t*);

// The helper as the installers carry it, beside the setup program in the build.
class Helper {
public:
    Helper()
        : module_(
              ::LoadLibraryW((TestFolder() + L"..\\installer\\fw_install_helper.dll").c_str())) {
        if (module_) {
            stop = reinterpret_cast<StopAgentFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwStopAgent")));
            start = reinterpret_cast<StartFunction>(
                reinterpret_cast<void*>(::GetProcAddress(module_.Get(), "FwStartThroughShell")));
            stopForPackage = ::GetProcAddress(module_.Get(), "StopAgent");
        }
    }
    StopAgentFunction stop = nullptr;
    StartFunction start = nullptr;
    FARPROC stopForPackage = nullptr;

private:
    platform::win32::ScopedModule module_;
};

// The agent built beside the tests, started as a user starts it.
std::optional<RunningAgent> StartAgent() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = L"\"" + TestFolder() + L"prg517u.exe\" manuell";
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info)) {
        return std::nullopt;
    }
    const ScopedKernelHandle thread(info.hThread), process(info.hProcess);
    return WaitForAgent();
}

enum class AgentState { kNone, kRunning, kNotAnswering, kOfAnotherFolder };

TEST(InstallHelper, StopsTheAgentOfEveryStateWithinItsWaitAndSaysHowItWent) {
    const Helper helper;
    ASSERT_NE(helper.stop, nullptr) << "FwStopAgent is not exported";
    ASSERT_NE(helper.stopForPackage, nullptr) << "the package's StopAgent is not exported";
    const std::wstring builtAgent = TestFolder() + L"prg517u.exe";
    // No agent is installed here: an "installed agent" of that folder is not there to be asked.
    const std::wstring agentOfAnotherFolder = ProgramFolder() + L"prg517u.exe";
    ASSERT_FALSE(Exists(agentOfAnotherFolder));

    struct Case {
        AgentState state;
        const wchar_t* installedAgent;  // what the installer takes for the installed agent
        const wchar_t* wait;            // its text of the wait, in seconds
        int result;                     // 0 none ran, 1 it stopped, 2 it is still there
        long long atLeastMs, atMostMs;  // how long the call may take
    };
    const Case cases[] = {
        {AgentState::kNone, builtAgent.c_str(), L"5", 0, 0, 2000},
        // Its own "kill" and the stop event; the agent looks at the event every 1.5 s.
        {AgentState::kRunning, builtAgent.c_str(), L"30", 1, 0, 20000},
        // Its window thread does not answer and its mutex stays: given up after the wait, not
        // earlier, and not much later.
        {AgentState::kNotAnswering, builtAgent.c_str(), L"3", 2, 3000, 9000},
        // The installed agent's "kill" cannot reach it: the stop event does.
        {AgentState::kOfAnotherFolder, agentOfAnotherFolder.c_str(), L"30", 1, 0, 20000},
        // No installed agent at all, and a wait that is no number: the default wait.
        {AgentState::kOfAnotherFolder, L"", L"soon", 1, 0, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << static_cast<int>(c.state) << ", wait "
                                        << std::string(c.wait, c.wait + std::wcslen(c.wait)));
        std::optional<RunningAgent> agent;
        ScopedKernelHandle hungMutex;
        if (c.state == AgentState::kRunning || c.state == AgentState::kOfAnotherFolder) {
            agent = StartAgent();
            ASSERT_TRUE(agent.has_value()) << "the agent did not start";
        } else if (c.state == AgentState::kNotAnswering) {
            // An agent that never goes: its single-instance mutex stays, held by this test.
            hungMutex.Reset(::CreateMutexW(nullptr, FALSE, kAgentMutex));
            ASSERT_TRUE(hungMutex);
        }

        const auto began = std::chrono::steady_clock::now();
        const int result = helper.stop(c.installedAgent, c.wait);
        const long long tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - began)
                                     .count();

        EXPECT_EQ(result, c.result);
        EXPECT_GE(tookMs, c.atLeastMs);
        EXPECT_LE(tookMs, c.atMostMs);
        if (agent) {
            EXPECT_EQ(::WaitForSingleObject(agent->process.Get(), 5000), WAIT_OBJECT_0)
                << "the agent still runs";
        }
        EXPECT_EQ(::FindWindowW(kAgentClass, nullptr), nullptr);
    }
}

TEST(InstallHelper, TheShellStartsNothingWithoutAProgram) {
    const Helper helper;
    ASSERT_NE(helper.start, nullptr) << "FwStartThroughShell is not exported";
    EXPECT_EQ(helper.start(nullptr), 0);
    EXPECT_EQ(helper.start(L""), 0);
}

}  // namespace
