/*
 * Turns one event, a medium's root or a USB device's path, into a list of candidate entries. Both
 * entry points start from an emptied list and share one walker over the switched-on elements,
 * which hands over a reusable probe per entry. A hit writes its find into the probe, copies the
 * probe into the list and empties the probe's list again. The observer is told of the decisions
 * but returns nothing, so it cannot steer the match.
 */
#include "launch/Matcher.h"

namespace {

constexpr std::u16string_view kAlternativeSeparator = u"<|>";
constexpr std::u16string_view kCompanionSeparator = u"<&>";
constexpr std::size_t kFlagPrefixLength = 3;

struct Alternative {
    std::u16string_view pattern;
    std::u16string_view companion;  // empty when there is none
    std::size_t next = std::u16string_view::npos;
};

// The alternative at `position`. A separator at the very start of the text it is searched in is
// no separator: it belongs to the pattern.
Alternative AlternativeAt(std::u16string_view spec, std::size_t position) {
    Alternative alternative;
    std::u16string_view text = spec.substr(position);
    // For a.exe<|>b.exe<&>c.ini at position 0 the separator is at 5, so the pattern is a.exe and
    // next is 8. From 8 no separator follows: b.exe<&>c.ini splits at its own index 5 into pattern
    // and companion, and next stays npos.
    const std::size_t separator = spec.find(kAlternativeSeparator, position);
    if (separator != std::u16string_view::npos && separator > 0) {
        text = spec.substr(position, separator - position);
        alternative.next = separator + kAlternativeSeparator.size();
    }
    const std::size_t ampersand = text.find(kCompanionSeparator);
    if (ampersand != std::u16string_view::npos && ampersand > 0) {
        alternative.pattern = text.substr(0, ampersand);
        alternative.companion = text.substr(ampersand + kCompanionSeparator.size());
    } else {
        alternative.pattern = text;
    }
    return alternative;
}

// Reads a replacement off the count: with 2 candidates before the copy went in, still 2 afterwards
// means replaced, 3 means added. The count must therefore be taken right before AddCopy.
void ReportAdded(const CVazezozeDataArray& candidates, const std::u16string& key, int countBefore,
                 CMatchObserver& observer) {
    for (int i = 0; i < candidates.GetCount(); ++i) {
        if (candidates.GetAt(i).key == key) {
            observer.CandidateAdded(candidates.GetAt(i), candidates.GetCount() == countBefore);
            return;
        }
    }
}

// Calls `match` for every switched-on element of one list of every switched-on entry, with a probe
// for that entry: a copy of it with empty lists, which a match fills with what it found. An
// entry that is switched off takes no part; every entry and element skipped is reported.
template <typename Match>
void ForEachSwitchedOnElement(const CVazezozeData& config, CMatchObserver& observer,
                              std::vector<std::u16string> CVazezozeDataItem::*list,
                              bool (CVazezozeDataItem::*isOn)(int) const, Match&& match) {
    for (int e = 0; e < config.entries.GetCount(); ++e) {
        const CVazezozeDataItem& entry = config.entries.GetAt(e);
        if (!entry.active) {
            observer.EntrySkipped(entry, CMatchObserver::SkipReason::kSwitchedOff);
            continue;
        }
        // One probe serves all elements of the entry. Each hit overwrites the list with its single
        // find and empties it after copying, so the list is empty again when the next element
        // starts.
        CVazezozeDataItem probe;
        probe.CopyFrom(entry, true);
        for (int i = 0; i < static_cast<int>((entry.*list).size()); ++i) {
            if (!(entry.*isOn)(i)) {
                observer.ElementOff(entry, i);
                continue;
            }
            match(entry, i, probe);
        }
    }
}

// Carries one files element through its alternatives. Apart from the element index it stores only
// references, so it must not outlive its arguments; MatchFiles uses it as a temporary within one
// statement.
class FileElementMatch {
public:
    FileElementMatch(const std::u16string& root, const CVazezozeDataItem& entry, int element,
                     CVazezozeDataItem& probe, CVazezozeDataArray& candidates,
                     platform::IFileSearch& files, CMatchObserver& observer)
        : root_(root),
          entry_(entry),
          element_(element),
          probe_(probe),
          candidates_(candidates),
          files_(files),
          observer_(observer) {}

    void Run(std::u16string_view spec) {
        std::size_t position = 0;
        for (;;) {
            Alternative alternative = AlternativeAt(spec, position);
            const bool taken = Search(alternative, alternative.next != std::u16string_view::npos);
            if (taken && alternative.next != std::u16string_view::npos) {
                observer_.AlternativesAbandoned(entry_, element_, spec.substr(alternative.next));
                return;
            }
            if (alternative.next == std::u16string_view::npos) {
                return;
            }
            // A final alternative of a single character is never searched.
            if (alternative.next + 1 >= spec.size()) {
                // With a.exe<|>b next is 8 and the size 9, so b is reported but not searched. A
                // specification ending in the separator has next equal to its size and leaves
                // nothing to report.
                if (alternative.next < spec.size()) {
                    observer_.AlternativeNeverSearched(entry_, element_,
                                                       spec.substr(alternative.next));
                }
                return;
            }
            position = alternative.next;
        }
    }

private:
    // Searches one alternative; true when it produced a candidate and more alternatives follow
    // (the search then stops at the first name taken).
    bool Search(const Alternative& alternative, bool moreFollow) {
        // Root and pattern are joined with nothing between them, so the root has to bring its own
        // trailing backslash.
        const std::u16string pattern = root_ + std::u16string(alternative.pattern);
        observer_.AlternativeSearched(entry_, element_, pattern, alternative.companion);
        platform::Status error = platform::kSuccess;
        std::unique_ptr<platform::IFileEnumeration> found = files_.Find(pattern, &error);
        if (!found) {
            observer_.NothingFound(entry_, element_, pattern, error);
            return false;
        }
        const std::u16string_view extension = MainPatternExtension(alternative.pattern);
        platform::FoundFile file;
        while (found->Next(&file)) {
            const std::u16string& name = file.name;
            observer_.NameFound(entry_, element_, name);
            // A search for *.htm that also returns page.html loses that name here, because it does
            // not end with htm.
            if (!std::u16string_view(name).ends_with(extension)) {
                observer_.NameRejected(entry_, element_, name,
                                       CMatchObserver::RejectReason::kExtensionDiffers, extension);
                continue;
            }
            if (!alternative.companion.empty()) {
                // With setup.exe found and *.ini as companion, the name is cut before its last dot
                // and .ini appended, so setup.ini must exist in the root. Only the companion's
                // extension counts, not its stem.
                const std::size_t dot = name.rfind(u'.');
                const std::u16string companionPath =
                    root_ + name.substr(0, dot == std::u16string::npos ? 0 : dot) +
                    std::u16string(CompanionExtension(alternative.companion));
                if (!files_.Exists(companionPath)) {
                    observer_.NameRejected(entry_, element_, name,
                                           CMatchObserver::RejectReason::kCompanionMissing,
                                           companionPath);
                    continue;
                }
            }
            probe_.files = {name};
            Add();
            // An alternative with others after it settles for its first accepted name. The last
            // one reads on to the end and returns false even if it added candidates, as nothing is
            // left to abandon.
            if (moreFollow) {
                return true;
            }
        }
        return false;
    }

    void Add() {
        const int before = candidates_.GetCount();
        candidates_.AddCopy(probe_);
        probe_.files.clear();
        ReportAdded(candidates_, entry_.key, before, observer_);
    }

    const std::u16string& root_;
    const CVazezozeDataItem& entry_;
    int element_;
    CVazezozeDataItem& probe_;
    CVazezozeDataArray& candidates_;
    platform::IFileSearch& files_;
    CMatchObserver& observer_;
};

}  // namespace

// The first dot decides and is left out: *.tar.gz gives tar.gz, so backup.gz does not pass.
std::u16string_view MainPatternExtension(std::u16string_view pattern) {
    const std::size_t dot = pattern.find(u'.');
    return dot == std::u16string_view::npos ? pattern : pattern.substr(dot + 1);
}

// The last dot decides and is kept: data.tar.gz gives .gz, ready to follow a name cut before its
// own dot.
std::u16string_view CompanionExtension(std::u16string_view companion) {
    const std::size_t dot = companion.rfind(u'.');
    return dot == std::u16string_view::npos ? companion : companion.substr(dot);
}

void MatchFiles(CVazezozeData& config, const std::u16string& root, CVazezozeDataArray& candidates,
                platform::IFileSearch& files, CMatchObserver& observer) {
    config.mediaRoot = root;
    candidates.DeleteAll();
    ForEachSwitchedOnElement(
        config, observer, &CVazezozeDataItem::files, &CVazezozeDataItem::IsFileOn,
        [&](const CVazezozeDataItem& entry, int i, CVazezozeDataItem& probe) {
            // An element needs at least the three prefix characters, since substr throws
            // std::out_of_range beyond the end. Exactly three leave an empty specification, which
            // searches for the bare root.
            const std::u16string_view spec =
                std::u16string_view(entry.files[i]).substr(kFlagPrefixLength);
            FileElementMatch(root, entry, i, probe, candidates, files, observer).Run(spec);
        });
}

void MatchDevice(const CVazezozeData& config, std::u16string& path, CVazezozeDataArray& candidates,
                 CDeviceIdentityParser& identities, CMatchObserver& observer) {
    // Emptied before the identity is read, so a device without a key ends with no candidates
    // instead of those from an earlier event.
    candidates.DeleteAll();
    DeviceIdentity identity;
    const bool obtained = identities.ParseDeviceIdentity(path, identity) == 0;
    observer.DeviceIdentified(path, identity, obtained);
    // A path without both hardware identifiers has no product number to derive a key from.
    const std::optional<std::u16string> key =
        obtained ? DeviceKeyFor(identity.vendor, identity.product) : std::nullopt;
    if (!key) {
        observer.NoDeviceKey(path);
        return;
    }
    ForEachSwitchedOnElement(
        config, observer, &CVazezozeDataItem::devs, &CVazezozeDataItem::IsDevOn,
        [&](const CVazezozeDataItem& entry, int i, CVazezozeDataItem& probe) {
            // The whole rest of the element has to equal the key, letter case included; separators
            // and wildcards have no meaning here.
            const bool equal = std::u16string_view(entry.devs[i]).substr(kFlagPrefixLength) == *key;
            observer.DeviceKeyCompared(entry, i, *key, equal);
            if (!equal) {
                return;
            }
            probe.devs = {path};
            probe.deviceText = identity.deviceText;
            const int before = candidates.GetCount();
            candidates.AddCopy(probe);
            probe.devs.clear();
            ReportAdded(candidates, entry.key, before, observer);
        });
}
