#pragma once
// Every decision of the matcher, reported as it is taken: which entry and element were looked at,
// which pattern was searched, which names were found and why one was taken or not. The agent
// passes the silent base class; a diagnostic tool passes one that writes the decisions down, so
// that it explains the agent's own code path rather than a copy of it.
#include <string_view>

#include "config/VazezozeDataItem.h"
#include "detect/DeviceIdentity.h"
#include "platform/status.h"

class CMatchObserver {
public:
    enum class SkipReason {
        kSwitchedOff,  // the entry's own switch is off
    };
    enum class RejectReason {
        kExtensionDiffers,  // the name does not end with the pattern's extension, letter case
                            // counts
        kCompanionMissing,  // no entry matches the companion path
    };

    virtual ~CMatchObserver() = default;

    virtual void EntrySkipped(const CVazezozeDataItem& /*entry*/, SkipReason /*reason*/) {}
    // A files or devs element that is switched off (element index in its list).
    virtual void ElementOff(const CVazezozeDataItem& /*entry*/, int /*element*/) {}
    // One alternative of a files element: the full search pattern and the companion pattern
    // (empty when there is none).
    virtual void AlternativeSearched(const CVazezozeDataItem& /*entry*/, int /*element*/,
                                     std::u16string_view /*pattern*/,
                                     std::u16string_view /*companion*/) {}
    // The search of an alternative found nothing at all: `error` is the search's own answer
    // (no matching name, a folder that does not exist, a drive without a medium).
    virtual void NothingFound(const CVazezozeDataItem& /*entry*/, int /*element*/,
                              std::u16string_view /*pattern*/, platform::Status /*error*/) {}
    virtual void NameFound(const CVazezozeDataItem& /*entry*/, int /*element*/,
                           std::u16string_view /*name*/) {}
    // `detail` is the extension the name lacks, or the companion path that was not found.
    virtual void NameRejected(const CVazezozeDataItem& /*entry*/, int /*element*/,
                              std::u16string_view /*name*/, RejectReason /*reason*/,
                              std::u16string_view /*detail*/) {}
    // The alternatives after the one that matched are not searched.
    virtual void AlternativesAbandoned(const CVazezozeDataItem& /*entry*/, int /*element*/,
                                       std::u16string_view /*rest*/) {}
    // The text after the last "<|>" is too short to be an alternative and is never searched.
    virtual void AlternativeNeverSearched(const CVazezozeDataItem& /*entry*/, int /*element*/,
                                          std::u16string_view /*rest*/) {}
    // The identity of the device; `obtained` is false when neither the driver nor the path gave
    // vendor and product.
    virtual void DeviceIdentified(std::u16string_view /*path*/, const DeviceIdentity& /*identity*/,
                                  bool /*obtained*/) {}
    // A devs element compared with the device key.
    virtual void DeviceKeyCompared(const CVazezozeDataItem& /*entry*/, int /*element*/,
                                   std::u16string_view /*key*/, bool /*equal*/) {}
    // The device has no key: nothing can claim it.
    virtual void NoDeviceKey(std::u16string_view /*path*/) {}
    // A candidate went into the list; `replaced` when it took the place of an earlier candidate
    // of the same key.
    virtual void CandidateAdded(const CVazezozeDataItem& /*candidate*/, bool /*replaced*/) {}
};
