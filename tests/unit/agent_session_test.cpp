#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "app/AgentSession.h"
#include "app/SteckwartApp.h"
#include "platform/fake/kernel_objects_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_info_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/text.h"

using namespace platform;

namespace {

constexpr std::u16string_view kFolder = u"C:\\Program Files\\Flinkwerk\\";
constexpr std::u16string_view kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::u16string_view kSettings = u"Software\\VARNEKIS\\Vazezoze\\2.0\\Settings";
constexpr std::u16string_view kSelection = u"Software\\VARNEKIS\\Vazezoze\\2.0\\Landessprache";

FakeModuleImage German() {
    FakeModuleImage image;
    image.versionExport = WritesVersion(u"517.02.xx/2.00");
    image.strings = {{201, u"&Info über Steckwart..."}, {10023, u"Flinkwerk Agent"}};
    return image;
}

// One start of the executable with a session that records whether the main window ran and
// how often the window class was cleaned up; `whileRunning` plays the main window.
class AgentSessionTest : public ::testing::Test {
protected:
    void Start(std::u16string arguments,
               const std::function<void(CSteckwartApp&)>& whileRunning = {}) {
        FakeProcessInfo info(std::move(arguments), std::u16string(kFolder) + u"prg517u.exe");
        FakeKernelObjects kernel(logon);
        CAgentSession session(
            modules, messages,
            [&](CSteckwartApp& app, ITextLoader& texts) {
                windowRuns.push_back(texts.LoadText(10023));
                resourceSourceWhileRunning = modules.ResourceModule();
                EXPECT_TRUE(app.IsFirstInstance());
                if (whileRunning) {
                    whileRunning(app);
                }
            },
            [&] { ++classCleanUps; });
        CSteckwartApp app(registry, kernel, info, &session);
        app.InitInstance();
        app.ExitInstance();
    }

    void InstallGerman() {
        modules.AddFile(std::u16string(kFolder) + u"prg517u_DEU.dll", German());
    }

    FakeRegistry registry;
    FakeKernelNamespace logon;
    FakeModules modules{std::u16string(kFolder)};
    FakeMessageBox messages;
    std::vector<std::u16string> windowRuns;
    ModuleHandle resourceSourceWhileRunning = kNoModule;
    int classCleanUps = 0;
};

TEST_F(AgentSessionTest, AStartThatRunsTheAgentRunsTheMainWindowOnTheSelectedModule) {
    InstallGerman();
    Start(u"manuell");
    EXPECT_EQ(windowRuns, std::vector<std::u16string>{u"Flinkwerk Agent"});
    EXPECT_NE(resourceSourceWhileRunning, kNoModule);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(modules.LoadedCount(), 0u) << "the module is freed at the end of the run";
    EXPECT_EQ(modules.ResourceModule(), kNoModule);
    EXPECT_EQ(registry.GetString(kCurrentUser, kSelection, u"DLL"), u"prg517u_DEU.dll")
        << "the catalogue was refreshed on the way";
}

TEST_F(AgentSessionTest, ARejectedModuleShowsItsMessageRunsNoWindowAndIsFreed) {
    FakeModuleImage wrong = German();
    wrong.versionExport = WritesVersion(u"517.02.XX/2.00");
    modules.AddFile(std::u16string(kFolder) + u"prg517u_DEU.dll", wrong);
    Start(u"");
    EXPECT_TRUE(windowRuns.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Wrong version of prg517u_DEU.dll");
    EXPECT_EQ(modules.LoadedCount(), 0u);
}

TEST_F(AgentSessionTest, AMissingModuleIsReportedAndNothingRuns) {
    Start(u"manuell");
    EXPECT_TRUE(windowRuns.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Could not find prg517u_DEU.dll");
}

TEST_F(AgentSessionTest, InvocationsThatDoNotRunTheAgentLoadNoModule) {
    InstallGerman();
    registry.PutString(kLocalMachine, kRunKey, u"prg517u", u"\"C:\\PRG517U.EXE\"");
    registry.PutDword(kCurrentUser, kSettings, u"Autorun", 0);
    for (const char16_t* arguments : {u"", u"kill", u"regserver", u"/unregserver"}) {
        Start(arguments);
    }
    EXPECT_TRUE(windowRuns.empty());
    EXPECT_TRUE(modules.LoadLog().empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgentSessionTest, TheMainWindowsPollSeesAKillOnceAndConsumesIt) {
    InstallGerman();
    std::vector<bool> polls;
    Start(u"manuell", [&](CSteckwartApp& app) {
        IStopSignal& stop = app;  // what the window's timer asks
        polls.push_back(stop.IsStopSignalled());
        // An uninstaller's "kill" while the agent runs.
        FakeProcessInfo info(u"kill", u"C:\\x.exe");
        FakeKernelObjects kernel(logon);
        CSteckwartApp(registry, kernel, info).InitInstance();
        polls.push_back(stop.IsStopSignalled());
        polls.push_back(stop.IsStopSignalled());
    });
    EXPECT_EQ(windowRuns.size(), 1u);
    EXPECT_EQ(polls, (std::vector<bool>{false, true, false}));
}

TEST_F(AgentSessionTest, TheWindowClassIsCleanedUpAtEveryExit) {
    InstallGerman();
    for (const char16_t* arguments : {u"manuell", u"kill", u"regserver", u"/unregserver"}) {
        Start(arguments);
    }
    EXPECT_EQ(windowRuns.size(), 1u);
    EXPECT_EQ(classCleanUps, 4);
}

}  // namespace
