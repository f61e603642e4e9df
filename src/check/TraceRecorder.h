#pragma once
// Writes the matcher's decisions down as a MatchTrace. Handed to MatchFiles or MatchDevice in
// place of the agent's silent observer, it records the agent's own road through the entries.
#include "check/MatchTrace.h"
#include "config/VazezozeData.h"
#include "launch/MatchObserver.h"

namespace check {

class CTraceRecorder final : public CMatchObserver {
public:
    // Every entry of `config` and its elements are in the trace from the start, so that the
    // entries and elements the matcher passes over show too. `config` must outlive the
    // recorder and stay unchanged during the match.
    explicit CTraceRecorder(const CVazezozeData& config);

    const MatchTrace& Trace() const { return trace_; }

    void ElementOff(const CVazezozeDataItem& entry, int element) override;
    void AlternativeSearched(const CVazezozeDataItem& entry, int element,
                             std::u16string_view pattern, std::u16string_view companion) override;
    void NothingFound(const CVazezozeDataItem& entry, int element, std::u16string_view pattern,
                      platform::Status error) override;
    void NameFound(const CVazezozeDataItem& entry, int element, std::u16string_view name) override;
    void NameRejected(const CVazezozeDataItem& entry, int element, std::u16string_view name,
                      RejectReason reason, std::u16string_view detail) override;
    void AlternativesAbandoned(const CVazezozeDataItem& entry, int element,
                               std::u16string_view rest) override;
    void AlternativeNeverSearched(const CVazezozeDataItem& entry, int element,
                                  std::u16string_view rest) override;
    void DeviceIdentified(std::u16string_view path, const DeviceIdentity& identity,
                          bool obtained) override;
    void DeviceKeyCompared(const CVazezozeDataItem& entry, int element, std::u16string_view key,
                           bool equal) override;
    void NoDeviceKey(std::u16string_view path) override;
    void CandidateAdded(const CVazezozeDataItem& candidate, bool replaced) override;

private:
    EntryTrace* EntryOf(const CVazezozeDataItem& entry);
    ElementTrace* FileElement(const CVazezozeDataItem& entry, int element);
    AlternativeTrace* CurrentAlternative(const CVazezozeDataItem& entry, int element);

    const CVazezozeData& config_;
    MatchTrace trace_;
};

}  // namespace check
