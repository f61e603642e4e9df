#include "launch/EventRoad.h"

#include <algorithm>
#include <utility>

#include "lang/LanguageResources.h"
#include "lang/Product.h"
#include "launch/Matcher.h"
#include "launch/StoppableFileSearch.h"
#include "platform/ascii.h"

CEventRoad::CEventRoad(EventRoadPorts ports, CConfiguration& config, CVazezozeDataArray& candidates,
                       ICandidateList& list, CDriveScanner& drives)
    : ports_(std::move(ports)),
      config_(config),
      candidates_(candidates),
      list_(list),
      drives_(drives),
      lastEventTime_(ports_.clock.LocalSeconds()) {}

void CEventRoad::HandleMediaEvent(const std::u16string& root, bool inserted) {
    const std::int64_t now = ports_.clock.LocalSeconds();
    // A clock put back (end of daylight saving time, a time sync) makes the elapsed time
    // negative: such an event is new, not a repeat, or media would be ignored for an hour.
    const std::int64_t elapsed = now - lastEventTime_;
    const bool quiet = elapsed >= 0 && elapsed < kDebounceSeconds;
    if (inserted && !root.empty()) {
        if (!quiet) {
            lastEventTime_ = now;
            StartMatch(Subject::kMedium, root);
        }
        return;
    }
    // A removal inside the quiet time is the second report of one already taken, or a medium
    // pulled right after its insertion: either way nothing may be shown or started for it any
    // more. Only a removal outside it starts a quiet time of its own.
    if (!quiet) {
        lastEventTime_ = now;
        // The drive scans that follow must know at once that this removal has been taken.
        drives_.ClearLastNewPath();
    }
    MarkStale(Subject::kMedium, root);
    ports_.launcher.CallOffMedium(root);
    SubmitRemoval(Subject::kMedium, root, [this, root] { OnMediumRemoved(root); });
}

void CEventRoad::HandleDeviceArrival(const std::u16string& interfacePath) {
    StartMatch(Subject::kDevice, interfacePath);
}

void CEventRoad::RemoveDeviceCandidates(const std::u16string& interfacePath) {
    MarkStale(Subject::kDevice, interfacePath);
    ports_.launcher.CallOffDevice(interfacePath);
    SubmitRemoval(Subject::kDevice, interfacePath,
                  [this, interfacePath] { OnDeviceRemoved(interfacePath); });
}

void CEventRoad::SubmitRemoval(Subject kind, const std::u16string& subject,
                               std::function<void()> removeRows) {
    // Until its turn comes, the rows of what has gone stay in the list, but none of them starts
    // anything.
    gone_.push_back({kind, KeyOf(kind, subject)});
    ports_.worker.Submit({}, [this, kind, key = KeyOf(kind, subject),
                              removeRows = std::move(removeRows)](const std::exception_ptr&) {
        const auto it = std::find(gone_.begin(), gone_.end(), std::make_pair(kind, key));
        if (it != gone_.end()) {
            gone_.erase(it);
        }
        removeRows();
    });
}

void CEventRoad::OnConfigurationChanged() {
    // The stale ones go without a successor: their medium or device has gone, or a newer event
    // follows them. Their results, like the older ones of those started again, find no place
    // here when they come back and are dropped.
    std::vector<UnderWay> again;
    for (const UnderWay& match : underWay_) {
        if (!match.stale) {
            again.push_back(match);
        }
    }
    underWay_.clear();
    for (const UnderWay& match : again) {
        StartMatch(match.kind, match.subject);
    }
}

std::u16string CEventRoad::KeyOf(Subject kind, const std::u16string& subject) {
    // A medium's root is compared as it stands, as its removal is; interface paths name the same
    // device whatever their letter case.
    return kind == Subject::kDevice ? platform::AsciiUpper(subject) : subject;
}

bool CEventRoad::MarkStale(Subject kind, const std::u16string& subject) {
    const std::u16string key = KeyOf(kind, subject);
    bool marked = false;
    for (UnderWay& match : underWay_) {
        if (match.kind == kind && match.key == key && !match.stale) {
            match.stale = true;
            marked = true;
        }
    }
    return marked;
}

void CEventRoad::StartMatch(Subject kind, const std::u16string& subject) {
    MarkStale(kind, subject);
    auto match = std::make_shared<Match>();
    match->sequence = ++nextSequence_;
    match->generation = config_.Generation();
    match->kind = kind;
    match->subject = subject;
    underWay_.push_back({match->sequence, kind, subject, KeyOf(kind, subject), false});
    try {
        // The work shares the match and the services; the window's own state stays on this side.
        ports_.worker.Submit(
            [match, services = ports_.matching](std::stop_token stop) {
                RunMatch(*match, *services, std::move(stop));
            },
            [this, match](const std::exception_ptr& failure) {
                if (failure && !match->failure) {
                    match->failure = failure;
                }
                OnMatched(*match);
            });
    } catch (...) {
        underWay_.pop_back();  // never queued: nothing will come back for it
        throw;
    }
}

void CEventRoad::RunMatch(Match& match, IMatchServices& services, std::stop_token stop) {
    try {
        // A snapshot of its own, which writes nothing: the configuration belongs to the window.
        CVazezozeData config(services.Registry());
        config.LoadWithoutWriting(match.incomplete);
        CMatchObserver silent;
        if (match.kind == Subject::kMedium) {
            CStoppableFileSearch files(services.Files(), std::move(stop));
            MatchFiles(config, match.subject, match.candidates, files, silent);
        } else {
            std::u16string path = match.subject;
            MatchDevice(config, path, match.candidates, services.Devices(), silent);
        }
        match.entries = std::move(config.entries);
    } catch (...) {
        match.failure = std::current_exception();
    }
    match.reports = services.TakeReports();
}

void CEventRoad::OnMatched(Match& match) {
    for (const ReportedMessage& report : match.reports) {
        ports_.messages.Show(report.text, report.caption, report.style);
    }
    auto it = std::find_if(underWay_.begin(), underWay_.end(),
                           [&](const UnderWay& entry) { return entry.sequence == match.sequence; });
    if (it == underWay_.end()) {
        return;  // started again from a newer configuration, or the window's end came first
    }
    const bool stale = it->stale;
    underWay_.erase(it);
    if (match.failure) {
        std::rethrow_exception(match.failure);
    }
    // The configuration as the registry held it a moment ago. Its generation is the current
    // one: every load or save since its start would have started it again.
    config_.Adopt(match.generation, std::move(match.entries), match.incomplete);
    if (match.kind == Subject::kMedium) {
        config_.SetMediaRoot(match.subject);
    }
    if (stale) {
        // Its medium or device has gone, or a newer event for it follows: nothing of it is shown
        // or started, and what follows finds the list as this match would have left it for it.
        candidates_.DeleteAll();
        FillCandidateList();
        return;
    }
    candidates_ = std::move(match.candidates);
    // The one place where an arrival starts something or shows the chooser by itself; the
    // policies are read now, at this arrival, and the rows stay for a start by hand either way.
    heldBack_ = !ports_.display.MayActByItself(match.kind == Subject::kDevice, match.subject);
    FillCandidateList();
    if (!heldBack_ && candidates_.GetCount() == 1) {
        LaunchCandidate(0);
    }
}

void CEventRoad::OnMediumRemoved(const std::u16string& root) {
    if (root == config_.MediaRoot()) {
        candidates_.DeleteAll();
        FillCandidateList();
    }
}

void CEventRoad::OnDeviceRemoved(const std::u16string& interfacePath) {
    // Interface paths name the same device whatever their letter case.
    const std::u16string removed = platform::AsciiUpper(interfacePath);
    for (int i = candidates_.GetCount() - 1; i >= 0; --i) {
        const CVazezozeDataItem& candidate = candidates_.GetAt(i);
        if (!candidate.devs.empty() && platform::AsciiUpper(candidate.devs.front()) == removed) {
            candidates_.DeleteAt(i);
        }
    }
    FillCandidateList();
}

bool CEventRoad::FillCandidateList() {
    list_.Clear();
    for (int i = 0; i < candidates_.GetCount(); ++i) {
        const CVazezozeDataItem& candidate = candidates_.GetAt(i);
        const auto rowValue = static_cast<std::uint32_t>(i);
        for (const std::u16string& file : candidate.files) {
            if (!list_.AddRow({candidate.name, file}, rowValue)) {
                return false;
            }
        }
        for (const std::u16string& path : candidate.devs) {
            // The identity was read once, when the device arrived, and kept with the candidate:
            // its text, or the path when the device has none.
            if (!list_.AddRow(
                    {candidate.name, candidate.deviceText.empty() ? path : candidate.deviceText},
                    rowValue)) {
                return false;
            }
        }
    }
    const bool any = list_.RowCount() > 0;
    if (any) {
        list_.SelectFirstRow();
    }
    if (heldBack_) {
        ports_.display.OnRowsHeldBack(any);
    } else {
        ports_.display.OnRowsFilled(any);
    }
    return true;
}

void CEventRoad::LaunchSelected() {
    const int row = list_.GetSelectedRow();
    if (row == -1) {
        ports_.messages.Show(ports_.texts.LoadText(IDS_NO_SELECTION), product::kTitle,
                             platform::mbstyle::kOk);
        return;
    }
    std::uint32_t index = 0;
    if (list_.GetRowValue(row, &index)) {
        LaunchCandidate(static_cast<int>(index));
    }
}

void CEventRoad::LaunchCandidate(int index) {
    const CVazezozeDataItem& candidate = candidates_.GetAt(index);
    const auto subject =
        candidate.devs.size() == 1
            ? std::make_pair(Subject::kDevice, KeyOf(Subject::kDevice, candidate.devs.front()))
            : std::make_pair(Subject::kMedium, config_.MediaRoot());
    if (std::find(gone_.begin(), gone_.end(), subject) != gone_.end()) {
        return;  // removed a moment ago; its rows are about to go
    }
    // The launcher keeps its own copies: a later event may replace the list while it waits.
    ports_.launcher.LaunchCandidate(candidate, config_.MediaRoot(), ports_.window.HandleValue());
}
