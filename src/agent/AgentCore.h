#pragma once
// The agent itself: it owns the agent's life (its start, the stop signal's poll, its end), the
// configuration and the road of every event (the intake of the system's notifications, the
// drive scanner, the matches under way, the candidates and, through the launcher, the launches),
// and it alone decides when the main window is shown or hidden. All of it belongs to the window
// thread. The main window is its view (IAgentView), which passes the user's requests on
// (IAgentCore); the window's host hands it the messages that are the agent's (IAgentMessages).
// The worker gets copies and gives results back; it writes nothing here.
//
// Once the agent's end has begun (Exit, the stop signal, the end of the logon, the window's
// destruction), the core acts on nothing any more: no event is taken, no work is given to the
// worker, no launch is made, nothing is written or shown.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agent/IAgentCore.h"
#include "agent/IAgentMessages.h"
#include "agent/IAgentView.h"
#include "combib/mcl/StopSignal.h"
#include "config/Configuration.h"
#include "config/RememberedChoices.h"
#include "config/VazezozeDataArray.h"
#include "detect/DriveScanner.h"
#include "detect/EventIntake.h"
#include "lang/LanguageResources.h"
#include "launch/CandidateList.h"
#include "launch/EventRoad.h"
#include "launch/Launcher.h"
#include "launch/MatchServices.h"
#include "launch/WindowSteps.h"
#include "platform/change_notify.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/text_loader.h"
#include "platform/timer.h"
#include "platform/volumes.h"
#include "platform/window.h"
#include "platform/worker.h"

struct AgentCorePorts {
    IAgentView& view;               // the main window as the agent shows it
    platform::IWindow& window;      // the main window, named to targets
    platform::IRegistry& registry;  // the configuration's loads and saves
    platform::IVolumes& volumes;    // the drive scans
    platform::IChangeNotifications& notifications;
    platform::IClock& clock;                   // the media events' quiet time
    platform::IWorker& worker;                 // the matches and program starts
    std::shared_ptr<IMatchServices> matching;  // what the matches work through there
    CLauncher& launcher;
    ICandidateList& list;             // the chooser's rows
    platform::IMessageBox& messages;  // the main window's boxes
    platform::ITextLoader& texts;
    platform::ITimers& timers;  // the stop signal's poll
    IStopSignal& stopSignal;
    // The launcher's lane of program starts, when it is not `worker`: a start that hangs holds no
    // match, and the end stops both.
    platform::IWorker* starts = nullptr;
};

class CAgentCore final : public IAgentCore,
                         public IAgentMessages,
                         public IConfigurationSaver,
                         private ICandidateDisplay {
public:
    static constexpr std::uintptr_t kPollTimerId = steps::kPollTimer;
    static constexpr std::uint32_t kPollMilliseconds = 1500;
    // How long the end waits for work still under way on the worker.
    static constexpr std::uint32_t kWorkerStopMilliseconds = 1000;

    explicit CAgentCore(AgentCorePorts ports);
    CAgentCore(const CAgentCore&) = delete;
    CAgentCore& operator=(const CAgentCore&) = delete;

    // --- The window's messages (IAgentMessages). ---
    // The notifications are registered, the configuration is loaded, the media present now are
    // recorded (none of them is matched or launched) and the stop signal's poll begins.
    void Start() override;
    bool OnDeviceChange(std::uint32_t event, const void* record) override;
    // The same with the record already in hand (absent when the event carries none).
    bool OnDeviceChange(std::uint32_t event, std::optional<std::span<const std::byte>> record);
    std::intptr_t OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnWorkerDone() override;
    bool OnTimer(std::uintptr_t id) override;
    // Only a command of ours that came back hides the chooser, and not when the user showed it.
    void OnTargetAck(std::intptr_t lParam) override;
    // Nothing to save and nothing to ask: the logon may end, and Restart Manager may close the
    // agent (a setup replacing its files).
    bool OnQueryEndSession() override { return true; }
    void OnEndSession(bool ending) override;
    void OnWindowDestroyed() override;

    // --- The user's requests (IAgentCore). ---
    void LaunchSelected(bool always) override;
    const CVazezozeData& Configuration() const override { return config_.Data(); }
    void ShowByUser() override;
    void HideByUser() override;
    void OnPainted() override;
    // The view goes quiet, the agent's work ends (End) and the window closes. Once is enough.
    void Exit() override;

    // The agent's end: launches waiting and queued go, work under way is called off (waiting at
    // most `milliseconds` for it), the registrations are released. Once is enough; later calls
    // change nothing. False when work was still under way past the wait.
    bool End(std::uint32_t milliseconds);
    bool Ended() const override { return ended_; }
    // Whether the end has begun.
    bool Exiting() const { return exiting_; }

    // The properties dialog's OK: the entries are saved and reloaded (new generations), and the
    // matches under way start again from what was saved. Nothing is written after the end.
    std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) override;
    // "Ask me again": nothing is forgotten after the end.
    bool HasRememberedChoices() override { return !ended_ && choices_.Any(); }
    bool ForgetRememberedChoices() override { return !ended_ && choices_.ForgetAll(); }

    // --- For reading, and for tests that play the system's events. ---
    const CConfiguration& Config() const { return config_; }
    const CVazezozeDataArray& Candidates() const { return candidates_; }
    const CDriveScanner& Drives() const { return drives_; }
    const CEventRoad& Road() const { return road_; }
    const CRememberedChoices& Choices() const { return choices_; }
    // The text of the icon's notification when a policy holds an arrival back.
    static constexpr std::uint32_t kHeldBackText = IDS_POLICY_HELD_BACK;
    // The events as the intake hands them on: nothing is taken after the end.
    IHardwareEventSink& Events() { return door_; }
    bool WorkerEnded() const { return workerEnded_; }

private:
    // The road's door: closed once the end has begun.
    class Door final : public IHardwareEventSink {
    public:
        explicit Door(CAgentCore& core) : core_(core) {}
        void HandleMediaEvent(const std::u16string& root, bool inserted) override;
        void HandleDeviceArrival(const std::u16string& interfacePath) override;
        void RemoveDeviceCandidates(const std::u16string& interfacePath) override;

    private:
        CAgentCore& core_;
    };

    // The road filled the rows: the window shows them, or hides when there are none.
    void OnRowsFilled(bool any) override;
    // The policies of this moment: the administrator's and the system's AutoPlay switch.
    bool MayActByItself(bool device, const std::u16string& subject) override;
    // Held-back rows stay as the window is, for "bring to front"; the first time in a session the
    // icon says why nothing started.
    void OnRowsHeldBack(bool any) override;

    AgentCorePorts ports_;
    CConfiguration config_;
    CVazezozeDataArray candidates_;
    CRememberedChoices choices_;  // the user's "always use this program"
    CDriveScanner drives_;
    CEventRoad road_;
    Door door_{*this};
    CEventIntake intake_;
    bool exiting_ = false;
    bool ended_ = false;
    bool workerEnded_ = true;
    std::uintptr_t pollTimer_ = 0;
    // The window's visibility, which only the core decides: the user showed it (a target's
    // answer then leaves it), and the window that the system shows at its creation hides at its
    // first paint.
    bool shownByUser_ = false;
    bool hideOnFirstPaint_ = true;
    // The icon has told of a policy's holding an arrival back in this session.
    bool toldOfPolicy_ = false;
};
