#include "launch/EventRoad.h"

#include "lang/LanguageResources.h"
#include "lang/Product.h"
#include "launch/Matcher.h"
#include "platform/ascii.h"

CEventRoad::CEventRoad(EventRoadPorts ports, CVazezozeData& config, CVazezozeDataArray& candidates,
                       ICandidateList& list, CDriveScanner& drives, CMatchObserver& observer)
    : ports_(ports),
      config_(config),
      candidates_(candidates),
      list_(list),
      drives_(drives),
      observer_(observer),
      lastEventTime_(ports.clock.LocalSeconds()) {}

void CEventRoad::HandleMediaEvent(const std::u16string& root, bool inserted) {
    const std::int64_t now = ports_.clock.LocalSeconds();
    // A clock put back (end of daylight saving time, a time sync) makes the elapsed time
    // negative: such an event is new, not a repeat, or media would be ignored for an hour.
    const std::int64_t elapsed = now - lastEventTime_;
    if (elapsed >= 0 && elapsed < kDebounceSeconds) {
        return;
    }
    lastEventTime_ = now;

    if (inserted && !root.empty()) {
        config_.Load();
        MatchFiles(config_, root, candidates_, ports_.files, observer_);
        FillCandidateList();
        if (candidates_.GetCount() == 1) {
            LaunchCandidate(0);
        }
        return;
    }
    if (root == config_.mediaRoot) {
        candidates_.DeleteAll();
        FillCandidateList();
    }
    drives_.ClearLastNewPath();
}

void CEventRoad::HandleDeviceArrival(const std::u16string& interfacePath) {
    config_.Load();
    std::u16string path = interfacePath;
    MatchDevice(config_, path, candidates_, ports_.devices, observer_);
    FillCandidateList();
    if (candidates_.GetCount() == 1) {
        LaunchCandidate(0);
    }
}

void CEventRoad::RemoveDeviceCandidates(const std::u16string& interfacePath) {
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
        CVazezozeDataItem& candidate = candidates_.GetAt(i);
        const auto rowValue = static_cast<std::uint32_t>(i);
        for (const std::u16string& file : candidate.files) {
            if (!list_.AddRow({candidate.name, file}, rowValue)) {
                return false;
            }
        }
        for (std::u16string& path : candidate.devs) {
            // The identity is read again for the row; a path the driver does not know is
            // upper-cased in the candidate on the way.
            DeviceIdentity identity;
            ports_.devices.ParseDeviceIdentity(path, identity);
            if (!list_.AddRow(
                    {candidate.name, identity.deviceText.empty() ? path : identity.deviceText},
                    rowValue)) {
                return false;
            }
        }
    }
    if (list_.RowCount() > 0) {
        list_.SelectFirstRow();
        ports_.window.Show(platform::sw::kShow);
    } else {
        ports_.window.Show(platform::sw::kHide);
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
    ports_.launcher.LaunchCandidate(candidates_.GetAt(index), config_.mediaRoot,
                                    ports_.window.HandleValue());
}
