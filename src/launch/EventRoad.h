#pragma once
// The road of an event once the intake has decoded it: the debounce of media events, the reload
// of the configuration, the match, the candidate list of the main window and the launch of a
// single candidate. Several notification sources report one insertion within a moment, so an
// insertion less than two seconds after the last accepted media event is dropped as a repeat (a
// removal never is, see below); device events are not debounced.
//
// The reload and the match (a medium's file searches, a device's requests to the driver) run on
// the worker, and only their result comes back to the window. The reload there reads a snapshot
// of the configuration that writes nothing; the window thread owns the configuration. Every
// accepted insertion or arrival takes its place in the worker's queue, so the window sees the
// matches' results in the order in which their events arrived. A removal waits for no work: its
// rows go at once, and nothing of what it removed is shown or started afterwards. A match whose
// medium or device has gone meanwhile, or that a newer event for the same medium or device has
// overtaken, is stale: its result is dropped when it comes back, and nothing of it is shown or
// started. The list it would have replaced is emptied, as it would be once the removal or the newer
// event had followed it.
//
// A removal is never dropped. Outside the two seconds after an accepted insertion it is taken at
// once: its matches under way become stale, its launches queued or waiting are called off, and its
// rows go. Inside them it is in doubt: a volume dismounted and mounted again at once
// reports removal and arrival, and the arrival is a repeat. So the worker looks whether the drive's
// root still answers, asking again until the quiet time is over; meanwhile no command for the
// medium is handed over and no result of it is shown. Gone, the removal is taken then; there, the
// medium's match and launch go on as if nothing had happened. Devices are not debounced: a device
// that comes back is matched again on its arrival.
//
// Each match carries the generation of the configuration it started from. When the owner loads
// or saves (the user's OK in the properties dialog), the matches under way read an older state:
// each is started again at once, in its place in the order, and the older result is dropped when
// it comes back. So a match never puts an older configuration back, and never launches what the
// user has just switched off.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "config/Configuration.h"
#include "config/RememberedChoices.h"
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
    platform::IWorker& worker;                 // where matches and looks at media run, in order
    std::shared_ptr<IMatchServices> matching;  // what the matches work through, on the worker
    CLauncher& launcher;
    platform::IMessageBox& messages;  // the main window's boxes
    platform::ITextLoader& texts;
    ICandidateDisplay& display;  // told when the rows have been filled
    // The user's remembered choices, which decide for several candidates; none: the chooser
    // always comes.
    CRememberedChoices* choices = nullptr;
};

class CEventRoad final : public IHardwareEventSink {
public:
    // Media events closer together than this many whole seconds are one event.
    static constexpr std::int64_t kDebounceSeconds = 2;
    // How long the look at a medium in doubt waits before it asks the drive again.
    static constexpr std::uint32_t kLookPauseMilliseconds = 250;
    // How long a match's file search may take: a medium that has not listed its root by then has
    // stopped answering, and claims nothing.
    static constexpr std::uint64_t kSearchMilliseconds = 20'000;

    // The members are the agent core's; the road keeps the time of the last accepted media
    // event, which starts at the moment of construction.
    CEventRoad(EventRoadPorts ports, CConfiguration& config, CVazezozeDataArray& candidates,
               ICandidateList& list, CDriveScanner& drives);

    void HandleMediaEvent(const std::u16string& root, bool inserted) override;
    void HandleDeviceArrival(const std::u16string& interfacePath) override;
    void RemoveDeviceCandidates(const std::u16string& interfacePath) override;

    // Rebuilds the list's rows from the candidates and tells the display whether there are any
    // to show (none when `show` is false: a remembered choice decided for them), and whether
    // they are held back (then `show` does not count: nothing is shown by itself). False when a
    // row could not be added (the display is then told nothing).
    bool FillCandidateList(bool show = true);
    // The main window's OK: launches the candidate of the selected row, or asks the user to
    // select one first. `always`: the user ticked "always use this program", and this set of
    // candidates goes to that one from now on.
    void LaunchSelected(bool always = false);

    // The configuration has a new generation: the matches under way start again from it.
    void OnConfigurationChanged();

    // Matches given to the worker whose result is still awaited.
    std::size_t MatchesUnderWay() const { return underWay_.size(); }
    // Media removed inside the quiet time whose look has not answered yet.
    std::size_t MediaInDoubt() const { return doubtful_.size(); }
    // The starts a remembered choice made without the chooser, and the last one: the entry it
    // started and the claimants it chose among (their keys), for a device or a medium.
    struct RememberedStart {
        std::u16string key;
        std::vector<std::u16string> claimants;
        bool device = false;
    };
    std::uint64_t RememberedStarts() const { return rememberedStarts_; }
    const RememberedStart& LastRememberedStart() const { return lastRemembered_; }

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
        std::u16string deviceKey;  // the device's key, for a device that has one
        std::vector<ReportedMessage> reports;
        std::exception_ptr failure;
    };
    struct UnderWay {
        std::uint64_t sequence;
        Subject kind;
        std::u16string subject;
        std::u16string key;  // the root as it stands; the path in upper case
        bool stale;
        std::shared_ptr<std::stop_source> abandon;  // asks its work to give up
        std::uint64_t origin;                       // the sequence of its event's first match
    };

    static std::u16string KeyOf(Subject kind, const std::u16string& subject);
    // Marks the matches under way for the medium or device stale; true when there was one.
    // Only those whose event's first match is at most `upTo`, when it is given.
    bool MarkStale(Subject kind, const std::u16string& subject, std::uint64_t upTo = UINT64_MAX);
    // `origin`: the sequence of the match this one starts again; none for a new event.
    void StartMatch(Subject kind, const std::u16string& subject, std::uint64_t origin = 0);
    static void RunMatch(Match& match, IMatchServices& services, std::stop_token stop);
    // A match has come back: taken now, or held behind a medium in doubt.
    void OnMatched(const std::shared_ptr<Match>& match);
    void TakeMatched(Match& match);
    void TakeMediumRemoval(const std::u16string& root);
    // A removal inside the quiet time: the worker looks at the drive, then Settle decides.
    void Doubt(const std::u16string& root, int quietSeconds);
    // Decides the doubt `doubt` (its number): only its own look's answer, or a new insertion of
    // its medium, settles it; a later removal of the same medium is a doubt of its own.
    void Settle(std::uint64_t doubt, bool present);
    bool IsDoubtful(const Match& match) const;
    void OnMediumRemoved(const std::u16string& root);
    void OnDeviceRemoved(const std::u16string& interfacePath);
    void LaunchCandidate(int index);
    // With several candidates, the entry the user's remembered choice starts at once.
    std::optional<int> RememberedCandidate(const std::u16string& deviceKey);

    EventRoadPorts ports_;
    CConfiguration& config_;
    CVazezozeDataArray& candidates_;
    ICandidateList& list_;
    CDriveScanner& drives_;
    std::int64_t lastEventTime_;
    std::uint64_t nextSequence_ = 0;
    std::vector<UnderWay> underWay_;
    // Media removed inside the quiet time whose look has not answered yet, once per removal.
    struct Doubtful {
        std::uint64_t id;
        std::u16string root;
        std::uint64_t upTo;  // the last match begun before the removal
    };
    std::vector<Doubtful> doubtful_;
    std::uint64_t nextDoubt_ = 0;
    // Results come back while a medium was in doubt, in their order.
    std::deque<std::shared_ptr<Match>> held_;
    // The device key of the candidates' device; empty for a medium's.
    std::u16string candidatesDeviceKey_;
    std::uint64_t rememberedStarts_ = 0;
    RememberedStart lastRemembered_;
    // The rows in the list are those of an arrival that a policy kept from acting by itself.
    bool heldBack_ = false;
};
