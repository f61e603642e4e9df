#pragma once
// What the matcher did with every entry, element, alternative and found name during one match:
// the record a vendor reads to learn why an entry claims a medium or device, or does not.
#include <optional>
#include <string>
#include <vector>

#include "detect/DeviceIdentity.h"
#include "platform/status.h"

namespace check {

struct NameTrace {
    enum class Verdict {
        kTaken,             // the entry's candidate holds this name
        kReplaced,          // was taken, and a later name took its place
        kExtensionDiffers,  // does not end with the pattern's extension
        kExtensionCase,     // ends with it, but in other letter case
        kCompanionMissing,  // no file with the companion's extension beside it
    };
    std::u16string name;
    Verdict verdict = Verdict::kTaken;
    std::u16string detail;  // the extension wanted, or the companion path looked for
};

struct AlternativeTrace {
    enum class State {
        kSearched,
        kAbandoned,      // an earlier alternative found a file: this text was not searched
        kNeverSearched,  // a final alternative of one character: the agent never searches it
    };
    State state = State::kSearched;
    std::u16string pattern;    // searched: root + pattern; otherwise the text left over
    std::u16string companion;  // empty when there is none
    platform::Status error = platform::kSuccess;  // when the search found nothing at all
    std::vector<NameTrace> names;
};

struct ElementTrace {
    std::u16string text;  // the element as loaded, prefix included
    bool on = false;
    std::vector<AlternativeTrace> alternatives;  // files elements that were looked at
    std::optional<bool> namesDevice;             // devs elements that were compared
};

struct EntryTrace {
    std::u16string key;
    std::u16string name;
    std::u16string prog;
    bool active = false;
    std::vector<ElementTrace> files;
    std::vector<ElementTrace> devs;
};

struct DeviceTrace {
    std::u16string path;  // as the matcher left it (upper case when read from the path)
    DeviceIdentity identity;
    bool obtained = false;
    std::optional<std::u16string> key;
};

struct MatchTrace {
    std::vector<EntryTrace> entries;  // in load order
    std::optional<DeviceTrace> device;
};

}  // namespace check
