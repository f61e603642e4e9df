#pragma once
// The agent itself, apart from its window: it owns the configuration and the road of every event
// (the intake of the system's notifications, the drive scanner, the matches under way, the
// candidates and, through the launcher, the launches). All of it belongs to the window thread:
// the main window is only its view, and hands it the messages that concern it through the small
// interface below. The worker gets copies and gives results back; it writes nothing here.
//
// Once the agent's end has begun (End), the core acts on nothing any more: no event is taken, no
// work is given to the worker, no launch is made.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/Configuration.h"
#include "config/VazezozeDataArray.h"
#include "detect/DriveScanner.h"
#include "detect/EventIntake.h"
#include "launch/CandidateList.h"
#include "launch/EventRoad.h"
#include "launch/Launcher.h"
#include "launch/MatchServices.h"
#include "platform/change_notify.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/text_loader.h"
#include "platform/volumes.h"
#include "platform/window.h"
#include "platform/worker.h"

// What the main window asks of the agent.
class IAgentCore {
public:
    virtual ~IAgentCore() = default;

    // The window exists: the notifications are registered, the configuration is loaded and the
    // media present now are recorded (none of them is matched or launched).
    virtual void Start() = 0;
    // WM_DEVICECHANGE; `record` is absent when the event carries none.
    virtual bool OnDeviceChange(std::uint32_t event,
                                std::optional<std::span<const std::byte>> record) = 0;
    // The shell's media message, its parameters as they arrived.
    virtual std::intptr_t OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The worker's step: the results that have come back.
    virtual void OnWorkerDone() = 0;
    // WM_TIMER; false when the timer is not the agent's.
    virtual bool OnTimer(std::uintptr_t id) = 0;
    // A target gave a command back; true when it was one of the agent's.
    virtual bool OnTargetAck(std::intptr_t lParam) = 0;
    // The user's OK in the chooser.
    virtual void LaunchSelected() = 0;
    // The configuration, for the properties dialog's copy.
    virtual const CVazezozeData& Configuration() const = 0;
    // The agent's end: launches waiting and queued go, work under way is called off (waiting at
    // most `milliseconds` for it), the registrations are released. Once is enough; later calls
    // change nothing. False when work was still under way past the wait.
    virtual bool End(std::uint32_t milliseconds) = 0;
    virtual bool Ended() const = 0;
};

struct AgentCorePorts {
    platform::IWindow& window;      // the main window: shown with its candidates, named to targets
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
    // The launcher's lane of program starts, when it is not `worker`: a start that hangs holds no
    // match, and the end stops both.
    platform::IWorker* starts = nullptr;
};

class CAgentCore final : public IAgentCore, public IConfigurationSaver {
public:
    explicit CAgentCore(AgentCorePorts ports);
    CAgentCore(const CAgentCore&) = delete;
    CAgentCore& operator=(const CAgentCore&) = delete;

    void Start() override;
    bool OnDeviceChange(std::uint32_t event,
                        std::optional<std::span<const std::byte>> record) override;
    std::intptr_t OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnWorkerDone() override;
    bool OnTimer(std::uintptr_t id) override;
    bool OnTargetAck(std::intptr_t lParam) override;
    void LaunchSelected() override;
    const CVazezozeData& Configuration() const override { return config_.Data(); }
    bool End(std::uint32_t milliseconds) override;
    bool Ended() const override { return ended_; }

    // The properties dialog's OK: the entries are saved and reloaded (new generations), and the
    // matches under way start again from what was saved. Nothing is written after the end.
    std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) override;

    // --- For reading, and for tests that play the system's events. ---
    const CConfiguration& Config() const { return config_; }
    const CVazezozeDataArray& Candidates() const { return candidates_; }
    const CDriveScanner& Drives() const { return drives_; }
    const CEventRoad& Road() const { return road_; }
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

    AgentCorePorts ports_;
    CConfiguration config_;
    CVazezozeDataArray candidates_;
    CDriveScanner drives_;
    CEventRoad road_;
    Door door_{*this};
    CEventIntake intake_;
    bool ended_ = false;
    bool workerEnded_ = true;
};
