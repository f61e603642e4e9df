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
            // A new insertion outside the quiet time, while a removal of the medium is still in
            // doubt (its look waits behind other work): that removal was real, and the medium was
            // put in again. What began before it is called off now, or the look, finding the
            // medium there again, would hand over a second command for one insertion.
            std::vector<std::uint64_t> doubts;
            for (const Doubtful& doubt : doubtful_) {
                if (doubt.root == root) {
                    doubts.push_back(doubt.id);
                }
            }
            std::exception_ptr settled;
            for (const std::uint64_t doubt : doubts) {
                try {
                    Settle(doubt, false);
                } catch (...) {
                    if (!settled) {
                        settled = std::current_exception();
                    }
                }
            }
            StartMatch(Subject::kMedium, root);
            if (settled) {
                std::rethrow_exception(settled);
            }
        }
        return;
    }
    if (quiet) {
        // Inside the quiet time a removal may be a volume dismounted and mounted again at once (a
        // card read again, a check of the file system), whose second arrival is a repeat; or a
        // medium pulled right after its insertion. A look at the drive tells which.
        Doubt(root, static_cast<int>(kDebounceSeconds - elapsed));
        return;
    }
    // Only a removal outside the quiet time starts a quiet time of its own.
    lastEventTime_ = now;
    // The drive scans that follow must know at once that this removal has been taken.
    drives_.ClearLastNewPath();
    TakeMediumRemoval(root);
}

void CEventRoad::TakeMediumRemoval(const std::u16string& root) {
    MarkStale(Subject::kMedium, root);
    ports_.launcher.CallOffMedium(root);
    OnMediumRemoved(root);
}

void CEventRoad::Doubt(const std::u16string& root, int quietSeconds) {
    // Until the look has answered, nothing of the medium is handed over and no result of it is
    // shown: its command waits in the launcher, its match's result (and every result behind it,
    // to keep their order) here.
    const std::uint64_t doubt = ++nextDoubt_;
    doubtful_.push_back({doubt, root, nextSequence_});
    ports_.launcher.HoldMedium(root);
    auto present = std::make_shared<bool>(false);
    // The volume may be away for a moment while it is mounted again: the look asks again until
    // the quiet time is over.
    const int asks = 1 + std::max(quietSeconds, 0) * 1000 / kLookPauseMilliseconds;
    try {
        ports_.worker.Submit(
            [root, present, asks, services = ports_.matching](std::stop_token stop) {
                for (int ask = 0; ask < asks; ++ask) {
                    if (ask > 0 && !services->Pause(kLookPauseMilliseconds, stop)) {
                        return;
                    }
                    if (services->Volumes().DiskFreeSpace(root) == platform::kSuccess) {
                        *present = true;
                        return;
                    }
                }
            },
            [this, doubt, present](const std::exception_ptr& failure) {
                Settle(doubt, *present && !failure);
            });
    } catch (...) {
        Settle(doubt, false);  // no look to be had: taken as the removal it was reported as
        throw;
    }
}

void CEventRoad::Settle(std::uint64_t doubt, bool present) {
    const auto it = std::find_if(doubtful_.begin(), doubtful_.end(),
                                 [doubt](const Doubtful& entry) { return entry.id == doubt; });
    if (it == doubtful_.end()) {
        return;  // settled already, by a new insertion of its medium
    }
    const std::u16string root = it->root;
    const std::uint64_t upTo = it->upTo;
    doubtful_.erase(it);
    if (present) {
        ports_.launcher.ReleaseMedium(root);
    } else {
        // Gone: the removal is taken now, for what began before it (a match started again after
        // a save since keeps its place); later results are still held, so the call-off cannot
        // reach their launches. The drive scans that follow must not report it gone once more;
        // the last new medium may be another one by now, which they still watch.
        MarkStale(Subject::kMedium, root, upTo);
        ports_.launcher.CallOffMedium(root);
        ports_.launcher.ReleaseMedium(root);
        if (drives_.LastNewPath() == root) {
            drives_.ClearLastNewPath();
        }
        OnMediumRemoved(root);
    }
    // The results held behind it go on in their order, up to one of a medium still in doubt.
    std::exception_ptr first;
    while (!held_.empty() && !IsDoubtful(*held_.front())) {
        const std::shared_ptr<Match> match = std::move(held_.front());
        held_.pop_front();
        try {
            TakeMatched(*match);
        } catch (...) {
            if (!first) {
                first = std::current_exception();
            }
        }
    }
    if (first) {
        std::rethrow_exception(first);
    }
}

bool CEventRoad::IsDoubtful(const Match& match) const {
    return match.kind == Subject::kMedium &&
           std::any_of(doubtful_.begin(), doubtful_.end(),
                       [&match](const Doubtful& doubt) { return doubt.root == match.subject; });
}

void CEventRoad::HandleDeviceArrival(const std::u16string& interfacePath) {
    StartMatch(Subject::kDevice, interfacePath);
}

void CEventRoad::RemoveDeviceCandidates(const std::u16string& interfacePath) {
    MarkStale(Subject::kDevice, interfacePath);
    ports_.launcher.CallOffDevice(interfacePath);
    OnDeviceRemoved(interfacePath);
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
        match.abandon->request_stop();
    }
    underWay_.clear();
    for (const UnderWay& match : again) {
        StartMatch(match.kind, match.subject, match.origin);
    }
}

std::u16string CEventRoad::KeyOf(Subject kind, const std::u16string& subject) {
    // A medium's root is compared as it stands, as its removal is; interface paths name the same
    // device whatever their letter case.
    return kind == Subject::kDevice ? platform::AsciiUpper(subject) : subject;
}

bool CEventRoad::MarkStale(Subject kind, const std::u16string& subject, std::uint64_t upTo) {
    const std::u16string key = KeyOf(kind, subject);
    bool marked = false;
    for (UnderWay& match : underWay_) {
        if (match.kind == kind && match.key == key && !match.stale && match.origin <= upTo) {
            match.stale = true;
            match.abandon->request_stop();  // its result is dropped: its search may end now
            marked = true;
        }
    }
    return marked;
}

void CEventRoad::StartMatch(Subject kind, const std::u16string& subject, std::uint64_t origin) {
    MarkStale(kind, subject);
    auto match = std::make_shared<Match>();
    match->sequence = ++nextSequence_;
    match->generation = config_.Generation();
    match->kind = kind;
    match->subject = subject;
    auto abandon = std::make_shared<std::stop_source>();
    underWay_.push_back({match->sequence, kind, subject, KeyOf(kind, subject), false, abandon,
                         origin != 0 ? origin : match->sequence});
    try {
        // The work shares the match and the services; the window's own state stays on this side.
        // It gives up at the window's end and when the match goes stale.
        ports_.worker.Submit(
            [match, abandon, services = ports_.matching](std::stop_token stop) {
                const std::stop_callback forward(stop, [&abandon] { abandon->request_stop(); });
                RunMatch(*match, *services, abandon->get_token());
            },
            [this, match](const std::exception_ptr& failure) {
                if (failure && !match->failure) {
                    match->failure = failure;
                }
                OnMatched(match);
            });
    } catch (...) {
        underWay_.pop_back();  // never queued: nothing will come back for it
        throw;
    }
}

namespace {

// Keeps the device key the entries were compared with; says nothing else.
class DeviceKeyObserver final : public CMatchObserver {
public:
    explicit DeviceKeyObserver(std::u16string& key) : key_(key) {}
    void DeviceKeyCompared(const CVazezozeDataItem&, int, std::u16string_view key, bool) override {
        key_ = key;
    }

private:
    std::u16string& key_;
};

}  // namespace

void CEventRoad::RunMatch(Match& match, IMatchServices& services, std::stop_token stop) {
    try {
        // A snapshot of its own, which writes nothing: the configuration belongs to the window.
        CVazezozeData config(services.Registry());
        config.LoadWithoutWriting(match.incomplete);
        DeviceKeyObserver silent(match.deviceKey);
        if (match.kind == Subject::kMedium) {
            const std::uint64_t until = services.ElapsedMilliseconds() + kSearchMilliseconds;
            CStoppableFileSearch files(services.Files(), std::move(stop), [&services, until] {
                return services.ElapsedMilliseconds() >= until;
            });
            MatchFiles(config, match.subject, match.candidates, files, silent);
            if (files.Expired()) {
                // A medium that stops answering claims nothing: half a search is no answer.
                match.candidates.DeleteAll();
            }
        } else {
            std::u16string path = match.subject;
            MatchDevice(config, path, match.candidates, services.Devices(), silent);
        }
        match.entries = std::move(config.entries);
        if (match.candidates.GetCount() > 0) {
            services.ReadyTheChooser();
        }
    } catch (...) {
        match.failure = std::current_exception();
    }
    match.reports = services.TakeReports();
}

void CEventRoad::OnMatched(const std::shared_ptr<Match>& match) {
    if (!held_.empty() || IsDoubtful(*match)) {
        held_.push_back(match);
        return;
    }
    TakeMatched(*match);
}

void CEventRoad::TakeMatched(Match& match) {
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
    candidatesDeviceKey_ = match.kind == Subject::kDevice ? match.deviceKey : std::u16string();
    // The one place where an arrival starts something or shows the chooser by itself; the
    // policies are read now, at this arrival, and the rows stay for a start by hand either way.
    heldBack_ = !ports_.display.MayActByItself(match.kind == Subject::kDevice, match.subject);
    // The user decided once for exactly these candidates: the rows are there for "bring to
    // front", but the window is not shown for them. The administrator's word goes before the
    // user's: a held-back arrival starts no remembered choice either (a stale one still goes).
    const std::optional<int> remembered =
        candidates_.GetCount() > 1 ? RememberedCandidate(candidatesDeviceKey_) : std::nullopt;
    FillCandidateList(!remembered);
    if (heldBack_) {
        return;
    }
    if (candidates_.GetCount() == 1) {
        LaunchCandidate(0);
    } else if (remembered) {
        ++rememberedStarts_;
        lastRemembered_ = {candidates_.GetAt(*remembered).key, {}, match.kind == Subject::kDevice};
        for (int i = 0; i < candidates_.GetCount(); ++i) {
            lastRemembered_.claimants.push_back(candidates_.GetAt(i).key);
        }
        LaunchCandidate(*remembered);
    }
}

std::optional<int> CEventRoad::RememberedCandidate(const std::u16string& deviceKey) {
    if (ports_.choices == nullptr) {
        return std::nullopt;
    }
    const std::optional<int> index =
        ports_.choices->Decide(deviceKey, candidates_, config_.Data().entries).candidate;
    if (!index || *index < 0 || *index >= candidates_.GetCount()) {
        return std::nullopt;
    }
    return index;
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

bool CEventRoad::FillCandidateList(bool show) {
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
        ports_.display.OnRowsFilled(any && show);
    }
    return true;
}

void CEventRoad::LaunchSelected(bool always) {
    const int row = list_.GetSelectedRow();
    if (row == -1) {
        ports_.messages.Show(ports_.texts.LoadText(IDS_NO_SELECTION), product::kTitle,
                             platform::mbstyle::kOk);
        return;
    }
    std::uint32_t index = 0;
    if (!list_.GetRowValue(row, &index) || static_cast<int>(index) >= candidates_.GetCount()) {
        return;
    }
    if (always && ports_.choices != nullptr && candidates_.GetCount() > 1) {
        ports_.choices->Remember(candidatesDeviceKey_, candidates_,
                                 candidates_.GetAt(static_cast<int>(index)).key);
    }
    LaunchCandidate(static_cast<int>(index));
}

void CEventRoad::LaunchCandidate(int index) {
    const CVazezozeDataItem& candidate = candidates_.GetAt(index);
    // The launcher keeps its own copies: a later event may replace the list while it waits.
    ports_.launcher.LaunchCandidate(candidate, config_.MediaRoot(), ports_.window.HandleValue());
}
