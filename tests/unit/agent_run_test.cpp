// The run branch of start-up: the language module becomes the resource source, the main window
// runs until it closes, the module is freed, and the window's class is cleaned up at exit.
#include <memory>

#include <gtest/gtest.h>

#include "app/SteckwartApp.h"
#include "lang/ModuleTextLoader.h"
#include "platform/fake/kernel_objects_fake.h"
#include "platform/fake/main_window_host_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_info_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/text.h"

using namespace platform;

namespace {

constexpr char16_t kFolder[] = u"C:\\Program Files\\Flinkwerk\\";

class AgentRun : public ::testing::Test {
protected:
    AgentRun() {
        registry.PutKey(kLocalMachine, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
        FakeModuleImage german;
        german.versionExport = WritesVersion(u"517.02.xx/2.00");
        german.strings = {{201, u"&Info \u00fcber Steckwart..."}};
        modules.AddFile(std::u16string(kFolder) + u"prg517u_DEU.dll", std::move(german));
    }

    // One start of the executable with these arguments, to its end.
    StartupOutcome Run(std::u16string arguments) {
        FakeKernelObjects kernel(logon);
        FakeProcessInfo process(std::move(arguments), std::u16string(kFolder) + u"prg517u.exe");
        CSteckwartApp app(registry, kernel, process);
        app.SetAgentServices(AgentServices{modules, texts, messages, mainWindow});
        app.InitInstance();
        EXPECT_EQ(modules.LoadedCount(), 0u) << "the module is freed before the exit";
        app.ExitInstance();
        return app.LastOutcome();
    }

    FakeRegistry registry;
    FakeKernelNamespace logon;
    FakeModules modules{kFolder};
    FakeMessageBox messages;
    CModuleTextLoader texts{modules, messages};
    FakeMainWindowHost mainWindow{modules};
};

TEST_F(AgentRun, RunsTheMainWindowWithTheLanguageModuleAsResourceSource) {
    EXPECT_EQ(Run(u"manuell"), StartupOutcome::kRanAgent);
    ASSERT_EQ(mainWindow.resourceModuleDuringRun.size(), 1u);
    EXPECT_NE(mainWindow.resourceModuleDuringRun[0], kNoModule);
    EXPECT_EQ(modules.LoadLog(), std::vector<std::u16string>{u"C:\\Program Files\\Flinkwerk\\"
                                                             u"prg517u_DEU.dll"});
    EXPECT_EQ(modules.ResourceModule(), kNoModule);  // the own file again after the run
    EXPECT_EQ(mainWindow.classCleanUps, 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgentRun, TheMainWindowPollsTheApplicationsStopSignal) {
    std::vector<bool> polls;
    mainWindow.whileRunning = [&](IStopSignal& stopSignal) {
        polls.push_back(stopSignal.IsStopSignalled());
        // An uninstaller's "kill" while the agent runs.
        FakeKernelObjects kernel(logon);
        FakeProcessInfo process(u"kill", u"C:\\x.exe");
        CSteckwartApp(registry, kernel, process).InitInstance();
        polls.push_back(stopSignal.IsStopSignalled());
        polls.push_back(stopSignal.IsStopSignalled());
    };
    Run(u"");
    EXPECT_EQ(polls, (std::vector<bool>{false, true, false}));  // seen once, then consumed
}

TEST_F(AgentRun, WithoutAnAcceptedModuleNoWindowRuns) {
    registry.PutString(kCurrentUser, u"Software\\VARNEKIS\\Vazezoze\\2.0\\Landessprache", u"DLL",
                       u"prg517u_ENU.dll");  // not installed
    EXPECT_EQ(Run(u"manuell"), StartupOutcome::kRanAgent);
    EXPECT_TRUE(mainWindow.resourceModuleDuringRun.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Could not find prg517u_ENU.dll");
    EXPECT_EQ(mainWindow.classCleanUps, 1);  // the clean-up runs at every exit
}

TEST_F(AgentRun, InvocationsThatDoNotRunTheAgentShowNoWindow) {
    EXPECT_EQ(Run(u"kill"), StartupOutcome::kSignalled);
    EXPECT_EQ(Run(u"regserver"), StartupOutcome::kRegistered);
    EXPECT_TRUE(mainWindow.resourceModuleDuringRun.empty());
    EXPECT_TRUE(modules.LoadLog().empty());
}

}  // namespace
