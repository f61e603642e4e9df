#pragma once
// The agent wired over the fakes, once for every test that needs it: the core's tests (over a
// recorded view), the view's tests (over a recorded core) and the simulation (the core with the
// real view). The fakes are public members; a test that needs a port of its own (the
// simulation's registry, atoms and targets) hands it in, and the rig wires that one instead.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent/AgentCore.h"
#include "agent/IAgentCore.h"
#include "agent/IAgentView.h"
#include "lang/LanguageResources.h"
#include "launch/Launcher.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/menu_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/target_windows_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/volumes_fake.h"
#include "platform/fake/window_fake.h"
#include "platform/fake/worker_fake.h"
#include "support/borrowed.h"
#include "support/match_services.h"
#include "ui/LateListView.h"
#include "ui/MessageBoxQueue.h"
#include "ui/ModalDialogs.h"
#include "ui/SmartListCtrl.h"
#include "ui/SteckwartDlg.h"

// The view as the core drives it, in memory: what the core had it do, in order ("show", "hide",
// "front", "quiet", "close", "notify"), and whether the window is shown.
class RecordedView final : public IAgentView {
public:
    void Show() override {
        calls.push_back("show");
        shown = true;
    }
    void Hide() override {
        calls.push_back("hide");
        shown = false;
    }
    void BringToFront() override { calls.push_back("front"); }
    bool IsShown() const override { return shown; }
    void Quiet() override { calls.push_back("quiet"); }
    void Close() override { calls.push_back("close"); }
    void Notify(const std::u16string& title, const std::u16string& text) override {
        calls.push_back("notify");
        notifications.push_back({title, text});
    }

    std::vector<std::string> calls;
    std::vector<std::pair<std::u16string, std::u16string>> notifications;  // title, text
    bool shown = true;  // a dialog is shown at its creation, until its first paint
};

// The core as the view sees it, in memory: the user's requests, in order ("ok", "ok always",
// "show", "hide", "painted", "exit"), and the configuration it hands the properties dialog.
class RecordedCore final : public IAgentCore {
public:
    void LaunchSelected(bool always) override { requests.push_back(always ? "ok always" : "ok"); }
    const CVazezozeData& Configuration() const override { return config; }
    void ShowByUser() override { requests.push_back("show"); }
    void HideByUser() override { requests.push_back("hide"); }
    void OnPainted() override { requests.push_back("painted"); }
    void Exit() override { requests.push_back("exit"); }

    platform::FakeRegistry registry;
    CVazezozeData config{registry};
    std::vector<std::string> requests;
};

// Records which dialog the main window asked for. With `answerOk`, the properties dialog's user
// switches the first entry off and presses OK, which saves through `saver`.
class RecordedDialogs final : public IModalDialogs {
public:
    bool RunProperties(const CVazezozeData& config) override {
        ++propertiesRuns;
        entriesSeen.push_back(config.entries.GetCount());
        if (answerOk && saver != nullptr) {
            CVazezozeDataArray edited;
            for (int i = 0; i < config.entries.GetCount(); ++i) {
                edited.AddCopy(config.entries.GetAt(i));
            }
            edited.GetAt(0).active = false;
            saver->SaveEntries(edited);
        }
        return answerOk;
    }
    void RunAbout() override { ++aboutRuns; }
    void EndOpenDialogs() override { ++endRequests; }

    IConfigurationSaver* saver = nullptr;
    bool answerOk = false;
    int propertiesRuns = 0;
    int aboutRuns = 0;
    int endRequests = 0;
    std::vector<int> entriesSeen;  // entry count of the configuration handed over, per run
};

// A stop signal that is set `signals` times.
struct CountedStopSignal final : IStopSignal {
    bool IsStopSignalled() override { return signals > 0 && signals--; }
    int signals = 0;
};

// The ports a test may bring instead of the rig's own fakes.
struct AgentRigPorts {
    platform::IRegistry* registry = nullptr;
    platform::IGlobalAtoms* atoms = nullptr;
    platform::ITargetWindows* targets = nullptr;
    // Program starts on a lane of their own (`starts`), as the running agent has them; otherwise
    // they share the match lane (`worker`).
    bool separateStarts = false;
};

class AgentRig {
public:
    explicit AgentRig(AgentRigPorts own = {})
        : registryPort(own.registry != nullptr ? *own.registry : registry),
          atomsPort(own.atoms != nullptr ? *own.atoms : atoms),
          targetsPort(own.targets != nullptr ? *own.targets : targets),
          startsPort(own.separateStarts ? starts : worker) {
        // The main window's template as the language modules build it: the box under the rows.
        window.itemTexts[IDC_ALWAYS] = u"&Always use this program for such media";
    }
    AgentRig(const AgentRig&) = delete;
    AgentRig& operator=(const AgentRig&) = delete;

    // The core's ports, with `view` as its view.
    AgentCorePorts CorePorts(IAgentView& view) {
        return AgentCorePorts{
            view,    window,        registryPort,
            volumes, notifications, clock,
            worker,  matching,      launcher,
            list,    boxes,         texts,
            timers,  stopSignal,    &startsPort == &worker ? nullptr : &startsPort};
    }
    // The main window's ports, as the view of `core`.
    SteckwartPorts ViewPorts(IAgentCore& core, IModalDialogs& dialogs) {
        return SteckwartPorts{window,  tray,  menus, timers,  lateList, list,
                              modules, texts, boxes, dialogs, core};
    }

    platform::FakeRegistry registry;
    platform::FakeWindow window;
    platform::FakeTrayIcons tray;
    platform::FakeMenus menus;
    platform::FakeTimers timers;
    platform::FakeListView listView;
    // The chooser's list, made when first needed (as the agent's own template has it).
    platform::FakeControlsMaker controlsMaker;
    CLateListView lateList{listView, controlsMaker};
    CSmartListCtrl list{lateList};
    platform::FakeChangeNotifications notifications;
    platform::FakeModules modules;
    platform::FakeVolumes volumes;
    platform::FakeTextLoader texts;
    CountedStopSignal stopSignal;
    platform::FakeClock clock;
    platform::FakeFileSearch files;
    platform::FakeWorker worker;
    platform::FakeWorker starts;
    platform::FakeTargetWindows targets;
    platform::FakeProcessStart processes;
    platform::FakeGlobalAtoms atoms;
    platform::FakeMessageBox messages;  // the boxes as the system shows them
    CMessageBoxQueue boxes{window, messages};
    // The ports wired: the rig's own fakes, or those handed in.
    platform::IRegistry& registryPort;
    platform::IGlobalAtoms& atomsPort;
    platform::ITargetWindows& targetsPort;
    platform::FakeWorker& startsPort;
    std::shared_ptr<FakeMatchServices> matching =
        std::make_shared<FakeMatchServices>(registryPort, files);
    CLauncher launcher{LauncherPorts{targetsPort, startsPort, Borrowed(processes), atomsPort,
                                     timers, clock, boxes, texts, Borrowed(files)}};
};

// The running agent over a rig: the core and the main window as each other's view and core, as
// the composition root wires them.
struct RunningRig {
    RunningRig(AgentRig& rig, IModalDialogs& dialogs)
        : core(rig.CorePorts(window)), window(rig.ViewPorts(core, dialogs)) {}

    // The window as the system creates it, and the core started: initialised, then painted once.
    void Start() {
        window.OnInitDialog();
        core.Start();
        window.OnPaint();
    }

    // A message as the window's host hands it on: the agent's to the core, the others to the
    // window. The result when it was handled; none for the default processing.
    std::optional<std::intptr_t> Deliver(std::uint32_t message, std::uintptr_t wParam = 0,
                                         std::intptr_t lParam = 0) {
        switch (message) {
            case IAgentMessages::kWorkerDoneMessage:
                core.OnWorkerDone();
                return 0;
            case IAgentMessages::kTargetAckMessage:
                core.OnTargetAck(lParam);
                return 0;
            case platform::wm::kTimer:
                if (core.OnTimer(wParam)) {
                    return 0;
                }
                break;
            case platform::wm::kQueryEndSession:
                return core.OnQueryEndSession() ? 1 : 0;
            case platform::wm::kEndSession:
                core.OnEndSession(wParam != 0);
                return 0;
            case platform::wm::kDestroy:
                core.OnWindowDestroyed();
                return std::nullopt;
            default:
                break;
        }
        return window.OnMessage(message, wParam, lParam);
    }

    CAgentCore core;
    CSteckwartDlg window;
};
