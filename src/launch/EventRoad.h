#pragma once
// The road of an event once the intake has decoded it: the debounce of media events, the reload
// of the configuration, the match, the candidate list of the main window and the launch of a
// single candidate. Several notification sources report one insertion within a moment, so a
// media event less than two seconds after the last accepted one is dropped; device events are
// not debounced.
//
// The reload and the match (a medium's file searches, a device's requests to the driver) run on
// the worker, and only their result comes back to the window. The reload there reads a snapshot
// of the configuration that writes nothing; the window thread owns the configuration. Every
// accepted event, a removal too, takes its place in the worker's queue, so the window sees the
// events' effects in the order in which they arrived. A match whose medium or device has gone
// meanwhile, or that a newer event for the same medium or device has overtaken, is stale: its
// result is dropped when it comes back, and nothing of it is shown or started. The list it would
// have replaced is emptied, as it would be once the removal or the newer event had followed it.
//
// A removal is never dropped, also inside the two seconds after an insertion: its matches under
// way become stale, its launches queued or waiting are called off, and its rows go.
//
// Each match carries the generation of the configuration it started from. When the owner loads
// or saves (the user's OK in the properties dialog), the matches under way read an older state:
// each is started again at once, in its place in the order, and the older result is dropped when
// it comes back. So a match never puts an older configuration back, and never launches what the
// user has just switched off.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "config/Configuration.h"
#include "config/VazezozeDataArray.h"
#include "detect/DriveScanner.h"
#include "detect/EventIntake.h"
#include "launch/CandidateList.h"
#include "launch/Launcher.h"
#include "launch/MatchServices.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/text_loader.h"
#include "platform/window.h"
#include "platform/worker.h"

struct EventRoadPorts {
    platform::IWindow& window;  // the main window, named to the targets
    platform::IClock& clock;
    platform::IWorker& worker;                 // where matches run, and every event's turn
    std::shared_ptr<IMatchServices> matching;  // what the matches work through, on the worker
    CLauncher& launcher;
    platform::IMessageBox& messages;  // the main window's boxes
    platform::ITextLoader& texts;
    ICandidateDisplay& display;  // told when the rows have been filled
};

class CEventRoad final : public IHardwareEventSink {
public:
    // Media events closer together than this many whole seconds are one event.
    static constexpr std::int64_t kDebounceSeconds = 2;

    // The members are the agent core's; the road keeps the time of the last accepted media
    // event, which starts at the moment of construction.
    CEventRoad(EventRoadPorts ports, CConfiguration& config, CVazezozeDataArray& candidates,
               ICandidateList& list, CDriveScanner& drives);

    void HandleMediaEvent(const std::u16string& root, bool inserted) override;
    void HandleDeviceArrival(const std::u16string& interfacePath) override;
    void RemoveDeviceCandidates(const std::u16string& interfacePath) override;

    // Rebuilds the list's rows from the candidates and tells the display whether there are any,
    // and whether they are held back. False when a row could not be added (the display is then
    // told nothing).
    bool FillCandidateList();
    // The main window's OK: launches the candidate of the selected row, or asks the user to
    // select one first.
    void LaunchSelected();

    // The configuration has a new generation: the matches under way start again from it.
    void OnConfigurationChanged();

    // Matches given to the worker whose result is still awaited.
    std::size_t MatchesUnderWay() const { return underWay_.size(); }

private:
    enum class Subject { kMedium, kDevice };
    // One match: what it is about, and what its work found. Its work and its completion share it.
    struct Match {
        std::uint64_t sequence = 0;
        std::uint64_t generation = 0;  // of the configuration when the match started
        Subject kind = Subject::kMedium;
        std::u16string subject;  // the medium's root, or the device's interface path
        CVazezozeDataArray entries;
        std::vector<IncompleteEntry> incomplete;  // subkeys the snapshot found values missing in
        CVazezozeDataArray candidates;
        std::vector<ReportedMessage> reports;
        std::exception_ptr failure;
    };
    struct UnderWay {
        std::uint64_t sequence;
        Subject kind;
        std::u16string subject;
        std::u16string key;  // the root as it stands; the path in upper case
        bool stale;
    };

    static std::u16string KeyOf(Subject kind, const std::u16string& subject);
    // Marks the matches under way for the medium or device stale; true when there was one.
    bool MarkStale(Subject kind, const std::u16string& subject);
    void StartMatch(Subject kind, const std::u16string& subject);
    static void RunMatch(Match& match, IMatchServices& services, std::stop_token stop);
    void OnMatched(Match& match);
    // Queues the removal's turn, which takes its rows away; until then its subject is gone.
    void SubmitRemoval(Subject kind, const std::u16string& subject,
                       std::function<void()> removeRows);
    void OnMediumRemoved(const std::u16string& root);
    void OnDeviceRemoved(const std::u16string& interfacePath);
    void LaunchCandidate(int index);

    EventRoadPorts ports_;
    CConfiguration& config_;
    CVazezozeDataArray& candidates_;
    ICandidateList& list_;
    CDriveScanner& drives_;
    std::int64_t lastEventTime_;
    std::uint64_t nextSequence_ = 0;
    std::vector<UnderWay> underWay_;
    // Media and devices removed whose removal has not had its turn yet (kind and key).
    std::vector<std::pair<Subject, std::u16string>> gone_;
    // The rows in the list are those of an arrival that a policy kept from acting by itself.
    bool heldBack_ = false;
};
