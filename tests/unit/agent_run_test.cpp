// What the running agent gets from start-up: the application's stop signal for its window's
// poll, and the clean-up of the main window's class at every exit.
#include <gtest/gtest.h>

#include "app/AgentSession.h"
#include "app/SteckwartApp.h"
#include "platform/fake/kernel_objects_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_info_fake.h"
#include "platform/fake/registry_fake.h"

using namespace platform;

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Flinkwerk\\";

// Plays several invocations of the program in one logon session: the registry and the kernel
// namespace live in the fixture and outlast each Invoke, while process information and kernel
// objects are made anew for each.
class AgentRun : public ::testing::Test {
protected:
    // The only language module in the folder. Without it a normal start would have nothing to load
    // and would not reach the window.
    AgentRun() {
        FakeModuleImage german;
        german.versionExport = WritesVersion(u"517.02.xx/2.00");
        german.strings = {{201, u"&Info \u00fcber Steckwart..."}};
        modules.AddFile(std::u16string(kFolder) + u"prg517u_DEU.dll", std::move(german));
    }

    // One whole invocation; `whileRunning` plays the main window.
    void Invoke(std::u16string arguments,
                std::function<void(CSteckwartApp&)> whileRunning = [](CSteckwartApp&) {}) {
        FakeProcessInfo info(std::move(arguments), std::u16string(kFolder) + u"prg517u.exe");
        FakeKernelObjects kernel(logon);
        CAgentSession session(
            modules, messages,
            [&](CSteckwartApp& app, ITextLoader&) {
                ++windowRuns;
                whileRunning(app);
            },
            [&] { ++classCleanUps; });
        // The application keeps a pointer to the session, so it is declared after it and destroyed
        // before it.
        CSteckwartApp app(registry, kernel, info, &session);
        app.InitInstance();
        app.ExitInstance();
    }

    FakeRegistry registry;
    FakeKernelNamespace logon;
    FakeModules modules{std::u16string(kFolder)};
    FakeMessageBox messages;
    int windowRuns = 0;
    int classCleanUps = 0;
};

TEST_F(AgentRun, TheMainWindowsPollSeesAKillOnceAndConsumesIt) {
    std::vector<bool> polls;
    Invoke(u"manuell", [&](CSteckwartApp& app) {
        // The first poll, before the kill, must be false; the next sees the signal and uses it up,
        // so the third is false again.
        IStopSignal& stop = app;  // what the window's timer asks
        polls.push_back(stop.IsStopSignalled());
        // An uninstaller's "kill" while the agent runs.
        FakeProcessInfo info(u"kill", u"C:\\x.exe");
        // A second set of kernel objects on the same namespace stands for another process; through
        // that shared namespace the kill reaches the running agent.
        FakeKernelObjects kernel(logon);
        CSteckwartApp(registry, kernel, info).InitInstance();
        polls.push_back(stop.IsStopSignalled());
        polls.push_back(stop.IsStopSignalled());
    });
    EXPECT_EQ(windowRuns, 1);
    EXPECT_EQ(polls, (std::vector<bool>{false, true, false}));
}

TEST_F(AgentRun, TheWindowClassIsCleanedUpAtEveryExit) {
    // Only "manuell" opens the window. The other three end earlier, yet each must still clean up
    // the class, hence one window run against four clean-ups.
    for (const char16_t* arguments : {u"manuell", u"kill", u"regserver", u"/unregserver"}) {
        Invoke(arguments);
    }
    EXPECT_EQ(windowRuns, 1);
    EXPECT_EQ(classCleanUps, 4);
}

}  // namespace
