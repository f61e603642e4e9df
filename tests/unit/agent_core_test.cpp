// The agent core: its life (start, the stop signal, the end), the window's visibility that it
// alone decides, and the messages the window's host hands it. AgentCoreTest drives the core over
// a recorded view; RunningAgentTest runs it with the real main window as its view, as the
// composition root wires them, for what only the two together show.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/Policies.h"
#include "fw_identity.h"
#include "lang/Product.h"
#include "platform/fake/row_canvas_fake.h"
#include "platform/fake/window_class_fake.h"
#include "support/agent_rig.h"
#include "support/launcher_entry.h"
#include "support/text.h"
#include "ui/MainWindowClass.h"

using platform::FakeWindow;
namespace wm = platform::wm;

namespace {

using Calls = std::vector<std::string>;

// A device-interface arrival record as the system sends it.
std::vector<std::byte> DeviceArrivalRecord(std::u16string_view path) {
    std::vector<std::byte> record(28 + (path.size() + 1) * 2);
    const std::uint32_t header[3] = {static_cast<std::uint32_t>(record.size()), 5, 0};
    std::memcpy(record.data(), header, sizeof header);
    std::memcpy(record.data() + 28, path.data(), path.size() * 2);
    return record;
}

constexpr char16_t kCamera[] = u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}";

}  // namespace

class AgentCoreTest : public ::testing::Test {
protected:
    AgentCoreTest() { rig.clock.Advance(5); }

    // A launcher entry in the user part of the registry.
    void PutEntry(const std::u16string& key, const std::u16string& files,
                  const std::u16string& devs = u"") {
        PutLauncherEntry(rig.registry, platform::kCurrentUser, key,
                         {.name = u"Name of " + key,
                          .prog = u"C:\\" + key + u".exe",
                          .files = files,
                          .devs = devs});
    }

    bool ArriveDevice(std::u16string_view path) {
        const std::vector<std::byte> record = DeviceArrivalRecord(path);
        return core.OnDeviceChange(0x8000, record.data());
    }

    // The core started and the window painted once, as at the start of a run.
    void Started() {
        core.Start();
        core.OnPainted();
        view.calls.clear();
    }

    AgentRig rig;
    RecordedView view;
    CAgentCore core{rig.CorePorts(view)};
};

TEST_F(AgentCoreTest, StartRegistersTheNotificationsLoadsTheConfigurationAndPollsTheStopSignal) {
    const std::u16string entry = FW_U16(FW_REGISTRY_ROOT "\\ViewerWnd");
    rig.registry.PutString(platform::kLocalMachine, entry, u"Name", u"Viewer");
    rig.registry.PutString(platform::kLocalMachine, entry, u"Prog", u"C:\\viewer.exe");
    EXPECT_EQ(core.Configuration().entries.GetCount(), 0);
    core.Start();
    ASSERT_EQ(core.Configuration().entries.GetCount(), 1);
    EXPECT_EQ(core.Configuration().entries.GetAt(0).name, u"Viewer");
    EXPECT_EQ(core.Candidates().GetCount(), 0);
    EXPECT_EQ(rig.timers.armed, (std::map<std::uintptr_t, std::uint32_t>{{99, 1500}}));
    EXPECT_EQ(rig.notifications.deviceClasses.size(), 1u);
    EXPECT_EQ(rig.notifications.shellRegistrations.size(), 1u);
    EXPECT_TRUE(view.calls.empty()) << "the start shows nothing";
}

TEST_F(AgentCoreTest, StartRecordsTheDrivesPresentWithoutMatchingThem) {
    PutEntry(u"Viewer", u"<1>*.jpg;");
    rig.files.AddFile(u"E:\\pic.jpg");
    rig.volumes.AddVolume({u"C:\\"});
    rig.volumes.AddVolume({u"E:\\", u"C:\\mnt\\stick\\"});
    Started();
    EXPECT_EQ(core.Drives().KnownPaths(),
              (std::vector<std::u16string>{u"C:\\", u"E:\\", u"C:\\mnt\\stick\\"}));
    rig.clock.Advance(10);
    // A later change without details finds nothing new: nothing is matched or shown.
    EXPECT_TRUE(core.OnDeviceChange(0x0007, nullptr));
    EXPECT_EQ(core.Candidates().GetCount(), 0);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(rig.processes.started.empty());
}

// The window's visibility has one owner. The window the system shows at its creation hides at
// its first paint; the user shows and hides it; rows show it, no rows hide it; a target's answer
// hides it unless the user showed it.
TEST_F(AgentCoreTest, TheCoreAloneDecidesWhenTheWindowIsShown) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    core.Start();
    core.OnPainted();
    core.OnPainted();
    EXPECT_EQ(view.calls, Calls{"hide"}) << "only the first paint hides";

    view.calls.clear();
    core.ShowByUser();
    EXPECT_EQ(view.calls, Calls{"show"});
    core.ShowByUser();
    EXPECT_EQ(view.calls, (Calls{"show", "front"})) << "a shown window is only raised";
    core.HideByUser();
    EXPECT_EQ(view.calls, (Calls{"show", "front", "hide"}));

    // One claimant: shown with its row, handed over, hidden once the target answers.
    view.calls.clear();
    ArriveDevice(kCamera);
    EXPECT_EQ(view.calls, Calls{"show"});
    const auto ours = static_cast<platform::Atom>(rig.targets.posted.at(0).lParam);
    // Another program's atom, given back by anybody: neither deleted nor a reason to hide.
    const platform::Atom foreign = rig.atoms.Add(u"somebody else's");
    core.OnTargetAck(foreign);
    EXPECT_EQ(rig.atoms.Name(foreign), u"somebody else's");
    EXPECT_EQ(view.calls, Calls{"show"});
    core.OnTargetAck(ours);
    EXPECT_TRUE(rig.atoms.Name(ours).empty());
    EXPECT_EQ(view.calls, (Calls{"show", "hide"}));

    // The device goes: no rows, the window hides.
    view.calls.clear();
    core.Events().RemoveDeviceCandidates(kCamera);
    EXPECT_EQ(view.calls, Calls{"hide"});
}

TEST_F(AgentCoreTest, APolicyHoldsArrivalsBackAndTheIconSaysSoOncePerSession) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.files.AddFile(u"M:\\data.abc");
    rig.volumes.SetDrive(u'M', platform::drivetype::kRemovable);
    rig.targets.Add(u"ViewerWnd", 4000);
    rig.targets.Add(u"CamWnd", 4711);
    rig.texts.texts[CAgentCore::kHeldBackText] = u"Nothing starts by itself.";
    // "Turn off Autoplay" for removable drives, and non-volume devices.
    rig.registry.PutDword(platform::kLocalMachine, policy::kExplorerPoliciesKey,
                          policy::kNoDriveTypeAutoRun, 0x04);
    rig.registry.PutDword(platform::kCurrentUser, policy::kWindowsExplorerPoliciesKey,
                          policy::kNoAutoplayForNonVolume, 1);
    Started();

    core.Events().HandleMediaEvent(u"M:\\", true);
    EXPECT_EQ(view.calls, Calls{"notify"});
    EXPECT_EQ(view.notifications.at(0),
              std::make_pair(std::u16string(product::kTitle),
                             std::u16string(u"Nothing starts by itself.")));
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_EQ(rig.list.RowCount(), 1);  // for "bring to front"

    // The next one is held back too, and the icon says nothing more.
    view.calls.clear();
    ArriveDevice(kCamera);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_EQ(rig.list.RowCount(), 1);

    // The user brings it to the front and starts it by hand.
    core.ShowByUser();
    core.LaunchSelected(false);
    EXPECT_EQ(rig.targets.posted.size(), 1u);

    // The policy goes: the next arrival starts at once, with nothing to say.
    rig.registry.PutDword(platform::kCurrentUser, policy::kWindowsExplorerPoliciesKey,
                          policy::kNoAutoplayForNonVolume, 0);
    view.calls.clear();
    core.Events().RemoveDeviceCandidates(kCamera);
    ArriveDevice(kCamera);
    EXPECT_EQ(rig.targets.posted.size(), 2u);
    EXPECT_EQ(view.notifications.size(), 1u);
}

TEST_F(AgentCoreTest, AModuleWithoutTheTextShowsNoNotificationAndHoldsBackAllTheSame) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    rig.registry.PutDword(platform::kCurrentUser, policy::kAgentKey, policy::kNoAutomaticStarts, 1);
    Started();
    ArriveDevice(kCamera);
    EXPECT_TRUE(view.notifications.empty());
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_EQ(rig.list.RowCount(), 1);
}

TEST_F(AgentCoreTest, AWindowTheUserShowedStaysWhenTheTargetAnswers) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    Started();
    ArriveDevice(kCamera);
    const auto ours = static_cast<platform::Atom>(rig.targets.posted.at(0).lParam);
    core.HideByUser();
    core.ShowByUser();
    view.calls.clear();
    core.OnTargetAck(ours);
    EXPECT_TRUE(rig.atoms.Name(ours).empty());
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(AgentCoreTest, TheTimerPollsTheStopSignalAndStaysArmedUntilItIsSeen) {
    Started();
    rig.timers.log.clear();
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_TRUE(core.OnTimer(99));
    }
    EXPECT_TRUE(rig.timers.log.empty()) << "a periodic timer is not set again on every tick";
    EXPECT_EQ(rig.timers.armed, (std::map<std::uintptr_t, std::uint32_t>{{99, 1500}}));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(core.OnTimer(96)) << "not the agent's";
    EXPECT_FALSE(core.OnTimer(97)) << "the view's";

    rig.stopSignal.signals = 1;
    ASSERT_TRUE(core.OnTimer(99));
    EXPECT_EQ(rig.timers.log, std::vector<std::string>{"kill 99"});
    EXPECT_TRUE(rig.timers.armed.empty());
    EXPECT_EQ(view.calls, (Calls{"quiet", "close"}));
    EXPECT_TRUE(core.Ended());
}

// Exit, the stop signal and the end of the logon end the agent alike: the view goes quiet, the
// agent's work ends, then the window closes; once.
TEST_F(AgentCoreTest, EveryEndQuietsTheViewEndsTheWorkAndClosesOnce) {
    struct Case {
        const char* what;
        void (*end)(CAgentCore&, AgentRig&);
    };
    const Case cases[] = {
        {"Exit", [](CAgentCore& c, AgentRig&) { c.Exit(); }},
        {"the stop signal",
         [](CAgentCore& c, AgentRig& r) {
             r.stopSignal.signals = 1;
             c.OnTimer(99);
         }},
        {"the end of the logon", [](CAgentCore& c, AgentRig&) { c.OnEndSession(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AgentRig fresh;
        RecordedView shown;
        CAgentCore agent(fresh.CorePorts(shown));
        agent.Start();
        EXPECT_TRUE(agent.OnQueryEndSession()) << "asking ends nothing";
        agent.OnEndSession(false);  // another program refused: the logon goes on
        EXPECT_FALSE(agent.Exiting());
        EXPECT_TRUE(shown.calls.empty());

        c.end(agent, fresh);
        EXPECT_EQ(shown.calls, (Calls{"quiet", "close"}));
        EXPECT_TRUE(agent.Ended());
        EXPECT_EQ(fresh.worker.stops, 1);
        EXPECT_EQ(fresh.worker.lastStopBudget, CAgentCore::kWorkerStopMilliseconds);
        agent.Exit();
        agent.OnEndSession(true);
        agent.OnWindowDestroyed();
        EXPECT_EQ(shown.calls, (Calls{"quiet", "close", "quiet"}));
        EXPECT_EQ(fresh.worker.stops, 1);
    }
}

TEST_F(AgentCoreTest, DestructionReleasesTheAtomsAndTheRegistrations) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    Started();
    ArriveDevice(kCamera);
    ASSERT_EQ(rig.atoms.table.size(), 1u);

    core.OnWindowDestroyed();
    EXPECT_EQ(view.calls, (Calls{"show", "quiet"}));
    EXPECT_TRUE(rig.atoms.table.empty());
    EXPECT_EQ(rig.worker.stops, 1);
    EXPECT_EQ(rig.worker.lastStopBudget, CAgentCore::kWorkerStopMilliseconds);
    EXPECT_TRUE(core.WorkerEnded());
    EXPECT_EQ(rig.notifications.releasedDevices, std::vector<platform::DeviceNotifyHandle>{0x77});
    EXPECT_EQ(rig.notifications.releasedShell, std::vector<std::uint32_t>{5});
}

TEST_F(AgentCoreTest, MatchesComeBackWithTheWorkersMessage) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    rig.worker.onDemand = true;
    Started();
    EXPECT_TRUE(ArriveDevice(kCamera));
    ASSERT_TRUE(rig.worker.RunWork());
    EXPECT_EQ(core.Candidates().GetCount(), 0);
    core.OnWorkerDone();
    EXPECT_EQ(core.Candidates().GetCount(), 1);
    EXPECT_EQ(rig.targets.posted.size(), 1u);
    // Anybody may post the message: with nothing back it changes nothing.
    core.OnWorkerDone();
    EXPECT_EQ(core.Candidates().GetCount(), 1);
}

// Both lanes' results come back with one message: a completion that fails on the match lane does
// not hold the start lane's back, and the failure still reaches the window's handler.
TEST(AgentCoreLanes, AFailedCompletionOnOneLaneLetsTheOtherRun) {
    AgentRig rig{AgentRigPorts{.separateStarts = true}};
    RecordedView view;
    CAgentCore core{rig.CorePorts(view)};
    rig.worker.onDemand = true;
    rig.starts.onDemand = true;
    bool started = false;
    rig.worker.Submit({}, [](const std::exception_ptr&) { throw std::runtime_error("match"); });
    rig.starts.Submit({}, [&](const std::exception_ptr&) { started = true; });
    ASSERT_TRUE(rig.worker.RunWork());
    ASSERT_TRUE(rig.starts.RunWork());
    EXPECT_THROW(core.OnWorkerDone(), std::runtime_error);
    EXPECT_TRUE(started);
}

TEST_F(AgentCoreTest, TheLookTimerStepsAWaitingLaunchAndTheEndEndsItWithoutACommand) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.processes.onStart = [&](std::uint32_t id) { rig.targets.Add(u"CamWnd", id, 1000); };
    Started();
    ArriveDevice(kCamera);
    ASSERT_EQ(rig.processes.started.size(), 1u);
    ASSERT_EQ(rig.timers.armed.count(steps::kLookTimer), 1u);
    for (int look = 0; look < 3; ++look) {
        ASSERT_TRUE(core.OnTimer(steps::kLookTimer));
    }
    EXPECT_EQ(rig.targets.finds, 4);

    rig.stopSignal.signals = 1;
    core.OnTimer(99);
    core.OnWindowDestroyed();
    EXPECT_EQ(rig.timers.armed.count(steps::kLookTimer), 0u);
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_TRUE(rig.atoms.table.empty());
}

// Once the end has begun, the agent takes no event, gives no work, launches and shows nothing,
// whatever was already on its way.
TEST_F(AgentCoreTest, AfterTheEndNothingIsTakenShownOrWritten) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    Started();
    core.Exit();
    view.calls.clear();
    const int submitted = rig.worker.submitted;
    EXPECT_TRUE(ArriveDevice(kCamera));
    core.LaunchSelected(false);
    core.ShowByUser();  // a "bring to front" posted before the Exit ran
    core.Start();
    EXPECT_EQ(rig.worker.submitted, submitted);
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(rig.messages.shown.empty());
    CVazezozeDataArray edited;
    edited.AddCopy(core.Configuration().entries.GetAt(0));
    edited.GetAt(0).active = false;
    EXPECT_EQ(core.SaveEntries(edited), std::vector<std::u16string>{u"Name of CamWnd"});
    EXPECT_TRUE(core.Configuration().entries.GetAt(0).active);
}

TEST(MainWindowClass, IsRegisteredOnceAndUnregisteredOnlyWhenThisProcessRegisteredIt) {
    platform::FakeWindowClasses classes;
    CMainWindowClass state;
    EXPECT_TRUE(state.Register(classes));
    EXPECT_TRUE(state.Register(classes));
    EXPECT_EQ(classes.registrations, 1);
    ASSERT_EQ(classes.classes.count(FW_U16(FW_WINDOW_CLASS)), 1u);
    const platform::DialogClassSpec& spec = classes.classes[FW_U16(FW_WINDOW_CLASS)];
    EXPECT_EQ(spec.style, 0x000Bu);  // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS
    EXPECT_EQ(spec.windowExtraBytes, 30);
    EXPECT_EQ(spec.iconResource, 100u);
    EXPECT_EQ(spec.background, 6);  // COLOR_WINDOW + 1

    state.Unregister(classes);
    EXPECT_TRUE(classes.classes.empty());
    state.Unregister(classes);
    EXPECT_EQ(classes.unregistrations, 1);  // only what this process registered
}

TEST(MainWindowClass, AFailedRegistrationIsTriedAgainAndNeverUnregistered) {
    platform::FakeWindowClasses classes;
    CMainWindowClass state;
    classes.refuse = true;
    EXPECT_FALSE(state.Register(classes));
    EXPECT_FALSE(state.IsRegistered());
    state.Unregister(classes);
    EXPECT_EQ(classes.unregistrations, 0);
    classes.refuse = false;
    EXPECT_TRUE(state.Register(classes));
    EXPECT_EQ(classes.registrations, 2);
    EXPECT_TRUE(state.IsRegistered());
}

// The core with the real main window as its view.
class RunningAgentTest : public ::testing::Test {
protected:
    RunningAgentTest() {
        rig.texts.texts = {{10023, u"Flinkwerk Agent"}};
        dialogs.saver = &running.core;
    }

    // The run's start, once the registry holds what the test needs.
    void Start() {
        running.Start();
        rig.window.posted.clear();
        rig.window.shows.clear();
        rig.clock.Advance(5);
    }

    void PutEntry(const std::u16string& key, const std::u16string& devs) {
        PutLauncherEntry(
            rig.registry, platform::kCurrentUser, key,
            {.name = u"Name of " + key, .prog = u"C:\\" + key + u".exe", .devs = devs});
    }

    // Hands the window the messages it posted to itself, as its message loop would; the others
    // stay in `window.posted`.
    void Pump() {
        for (bool again = true; again;) {
            again = false;
            std::vector<FakeWindow::Posted> posted = std::move(rig.window.posted);
            rig.window.posted.clear();
            for (const FakeWindow::Posted& message : posted) {
                if (message.message == CSteckwartDlg::kShowBoxMessage ||
                    message.message == IAgentMessages::kWorkerDoneMessage ||
                    message.message == CSteckwartDlg::kOpenTrayMenuMessage) {
                    running.Deliver(message.message, message.wParam, message.lParam);
                    again = true;
                } else {
                    rig.window.posted.push_back(message);
                }
            }
        }
    }

    std::optional<std::intptr_t> Command(std::uint32_t id) {
        return running.window.OnMessage(wm::kCommand, id, 0);
    }

    AgentRig rig;
    RecordedDialogs dialogs;
    RunningRig running{rig, dialogs};
};

TEST_F(RunningAgentTest, TheFirstPaintHidesTheWindowAndAnArrivedDeviceShowsItUntilTheAnswer) {
    PutEntry(u"CamWnd", u"<1>200;");
    const platform::WindowHandle target = rig.targets.Add(u"CamWnd", 4711);
    Start();
    EXPECT_FALSE(rig.window.visible);
    const std::vector<std::byte> record =
        DeviceArrivalRecord(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{70e6da79}");
    EXPECT_TRUE(running.core.OnDeviceChange(0x8000, record.data()));
    ASSERT_EQ(rig.targets.posted.size(), 1u);
    EXPECT_EQ(rig.targets.posted[0].window, target);
    EXPECT_EQ(rig.targets.posted[0].message, 0x0401u);
    EXPECT_EQ(rig.targets.posted[0].wParam, rig.window.handle);
    const auto atom = static_cast<platform::Atom>(rig.targets.posted[0].lParam);
    EXPECT_EQ(rig.atoms.Name(atom),
              u"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#1#{70E6DA79}\")]");
    EXPECT_TRUE(rig.window.visible);  // shown with its one candidate until the target answers

    // The target gives the atom back: it is deleted and the window hides.
    running.core.OnTargetAck(atom);
    EXPECT_TRUE(rig.atoms.Name(atom).empty());
    EXPECT_FALSE(rig.window.visible);
}

TEST_F(RunningAgentTest, ExitRemovesTheIconThenClosesAndTheCloseEndsTheDialog) {
    Start();
    ASSERT_TRUE(Command(32870).has_value());
    EXPECT_TRUE(rig.tray.icons.empty());
    EXPECT_EQ(dialogs.endRequests, 1);
    EXPECT_EQ(rig.menus.endRequests, 1);
    EXPECT_TRUE(running.core.Ended());
    EXPECT_EQ(rig.window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    EXPECT_FALSE(rig.window.endResult.has_value());
    running.window.OnMessage(wm::kClose, 0, 0);  // the close request it posted
    EXPECT_EQ(rig.window.endResult, 2);
    running.core.OnWindowDestroyed();
    EXPECT_EQ(dialogs.endRequests, 1) << "quiet once";
}

TEST_F(RunningAgentTest, SendToBackEscapeAndCloseHideTheWindowAndKeepTheAgentRunning) {
    Start();
    for (std::uint32_t message : {0u, 1u, 2u}) {
        Command(32820);
        EXPECT_TRUE(rig.window.visible) << message;
        if (message == 0) {
            Command(32771);
        } else if (message == 1) {
            Command(2);
        } else {
            running.window.OnMessage(wm::kClose, 0, 0);
        }
        EXPECT_FALSE(rig.window.visible) << message;
        EXPECT_FALSE(rig.window.endResult.has_value());
        EXPECT_EQ(rig.tray.icons.count(100), 1u);
        EXPECT_FALSE(running.core.Exiting());
    }
}

TEST_F(RunningAgentTest, AboutAndPropertiesOpenTheirDialogsAndOnlyOkSaves) {
    const std::u16string entry = FW_U16(FW_REGISTRY_ROOT "\\ViewerWnd");
    rig.registry.PutString(platform::kCurrentUser, entry, u"Name", u"Viewer");
    rig.registry.PutString(platform::kCurrentUser, entry, u"Prog", u"C:\\viewer.exe");
    Start();
    Command(57664);
    running.window.OnMessage(wm::kSysCommand, 0x0010, 0);
    running.window.OnMessage(wm::kSysCommand, 0x0017, 0);
    EXPECT_EQ(dialogs.aboutRuns, 3) << "the menu command and both system commands";

    Command(1007);
    EXPECT_EQ(dialogs.propertiesRuns, 1);
    EXPECT_EQ(dialogs.entriesSeen, std::vector<int>{1});
    EXPECT_TRUE(running.core.Configuration().entries.GetAt(0).active)
        << "Cancel: nothing to take over";
    dialogs.answerOk = true;
    Command(1007);
    EXPECT_FALSE(running.core.Configuration().entries.GetAt(0).active)
        << "OK: saved through the agent, which takes the saved state over";
    EXPECT_EQ(rig.registry.GetDword(platform::kCurrentUser, entry, u"Activ"),
              std::optional<std::uint32_t>(0));
    EXPECT_TRUE(rig.window.posted.empty());
    EXPECT_FALSE(rig.window.endResult.has_value());
}

TEST_F(RunningAgentTest, AnEmptyListLeavesOkWithAPleaToSelectARow) {
    rig.texts.texts[10016] = u"Bitte zuerst eine Anwendung ausw\u00e4hlen.";
    Start();
    EXPECT_EQ(running.window.OnNotify(1000, platform::nm::kDblClk), 0);
    EXPECT_TRUE(rig.messages.shown.empty()) << "not from inside the handler";
    Pump();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.shown[0].text, u"Bitte zuerst eine Anwendung ausw\u00e4hlen.");
    EXPECT_EQ(rig.messages.shown[0].style, 0u);  // MB_OK
    Command(1);
    Pump();
    EXPECT_EQ(rig.messages.shown.size(), 2u);
    EXPECT_TRUE(rig.processes.started.empty());
}

TEST_F(RunningAgentTest, AFailureBoxIsOwnedByTheWindowShownFromAStepOfItsOwnAndClosedByExit) {
    rig.texts.texts[10016] = u"Bitte zuerst eine Anwendung ausw\u00e4hlen.";
    Start();
    Command(1);  // OK without a selected row
    ASSERT_EQ(rig.window.posted,
              (std::vector<FakeWindow::Posted>{{CSteckwartDlg::kShowBoxMessage, 0, 0}}));
    // While the box is open, its loop hands the core the stop signal's tick.
    rig.messages.whileOpen = [&](const platform::ShownMessage&) {
        rig.stopSignal.signals = 1;
        running.core.OnTimer(99);
    };
    Pump();
    ASSERT_EQ(rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.messages.closeRequests, 1) << "the exit closes the open box";
    EXPECT_TRUE(rig.tray.icons.empty());
    EXPECT_EQ(rig.window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    Command(1);
    Pump();
    EXPECT_EQ(rig.messages.shown.size(), 1u) << "no box after the exit";
}

// Once the end has begun, nothing opens any more: neither a dialog nor the tray menu, whatever
// command or click was already on its way; and the agent takes no event.
TEST_F(RunningAgentTest, AfterExitNoDialogMenuOrWorkOpens) {
    PutEntry(u"CamWnd", u"<1>200;");
    rig.targets.Add(u"CamWnd", 4711);
    Start();
    Command(32870);
    ASSERT_TRUE(running.window.Exiting());
    EXPECT_EQ(dialogs.endRequests, 1);
    const int submitted = rig.worker.submitted;
    Command(1007);                                            // Properties, posted before
    Command(57664);                                           // About
    running.window.OnMessage(wm::kSysCommand, 0x0010, 0);     // About from the system menu
    running.window.OnMessage(0x0401, 100, wm::kRButtonDown);  // a click on the icon
    running.window.OnMessage(CSteckwartDlg::kOpenTrayMenuMessage, 0, 0);  // a menu step
    const std::vector<std::byte> record = DeviceArrivalRecord(kCamera);
    running.core.OnDeviceChange(0x8000, record.data());
    Command(1);      // OK in the chooser
    Command(32820);  // bring to front
    EXPECT_EQ(dialogs.propertiesRuns, 0);
    EXPECT_EQ(dialogs.aboutRuns, 0);
    EXPECT_TRUE(rig.menus.tracked.empty());
    EXPECT_EQ(rig.worker.submitted, submitted);
    EXPECT_TRUE(rig.targets.posted.empty());
    EXPECT_FALSE(rig.window.visible);
    EXPECT_EQ(rig.worker.stops, 1) << "the agent's work was called off at the Exit";
    EXPECT_EQ(rig.window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
}
