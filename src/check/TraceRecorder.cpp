/*
 * Keeps a MatchTrace in step with the matcher by handling its observer calls. The constructor
 * copies the configuration's entries and elements into the trace; later events find their place in
 * it through EntryOf, FileElement and CurrentAlternative and add alternatives, names, comparisons
 * or the device. Events for one element must come in search order, since a result is booked on the
 * alternative added last and a rejection on the name added last. An event whose place is not found
 * is dropped.
 */
#include "check/TraceRecorder.h"

#include "platform/ascii.h"

namespace check {
namespace {

ElementTrace ElementOf(const std::u16string& text) {
    ElementTrace element;
    element.text = text;
    // The second character is the switch: "A1" is on, while "A0" and the one-character "A" are
    // off. The length is tested first, so a short text is never read past its end.
    element.on = text.size() > 1 && text[1] == u'1';
    return element;
}

}  // namespace

// Fills the trace in the configuration's order, one trace entry for each item. EntryOf relies on
// this: the index of an item is also the index of its trace. No entries are added later, so the
// pointers handed out by the lookups stay good while an event is handled.
CTraceRecorder::CTraceRecorder(const CVazezozeData& config) : config_(config) {
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        const CVazezozeDataItem& item = config.entries.GetAt(i);
        EntryTrace entry;
        entry.key = item.key;
        entry.name = item.name;
        entry.prog = item.prog;
        entry.active = item.active;
        for (const std::u16string& text : item.files) {
            entry.files.push_back(ElementOf(text));
        }
        for (const std::u16string& text : item.devs) {
            entry.devs.push_back(ElementOf(text));
        }
        trace_.entries.push_back(std::move(entry));
    }
}

// The matcher reports the configuration's own entries, so the object itself tells which one.
EntryTrace* CTraceRecorder::EntryOf(const CVazezozeDataItem& entry) {
    for (int i = 0; i < config_.entries.GetCount(); ++i) {
        // Compares addresses, not contents, so two entries with equal fields stay apart and a copy
        // of an entry is not recognised.
        if (&config_.entries.GetAt(i) == &entry) {
            return &trace_.entries[static_cast<std::size_t>(i)];
        }
    }
    return nullptr;
}

// Null for an unknown entry or an index outside its files. The negative case is tested before the
// cast, which would make it a huge number.
ElementTrace* CTraceRecorder::FileElement(const CVazezozeDataItem& entry, int element) {
    EntryTrace* trace = EntryOf(entry);
    if (trace == nullptr || element < 0 ||
        static_cast<std::size_t>(element) >= trace->files.size()) {
        return nullptr;
    }
    return &trace->files[static_cast<std::size_t>(element)];
}

// The alternative added last is the one being searched, so AlternativeSearched must come before
// NothingFound or NameFound for the same element.
AlternativeTrace* CTraceRecorder::CurrentAlternative(const CVazezozeDataItem& entry, int element) {
    ElementTrace* trace = FileElement(entry, element);
    if (trace == nullptr || trace->alternatives.empty()) {
        return nullptr;
    }
    return &trace->alternatives.back();
}

void CTraceRecorder::ElementOff(const CVazezozeDataItem&, int) {
    // Switched-off elements are already recorded as off; the matcher only confirms it.
}

void CTraceRecorder::AlternativeSearched(const CVazezozeDataItem& entry, int element,
                                         std::u16string_view pattern,
                                         std::u16string_view companion) {
    if (ElementTrace* trace = FileElement(entry, element)) {
        AlternativeTrace alternative;
        alternative.pattern = std::u16string(pattern);
        alternative.companion = std::u16string(companion);
        trace->alternatives.push_back(std::move(alternative));
    }
}

// The pattern is not needed, as the open alternative already holds it.
void CTraceRecorder::NothingFound(const CVazezozeDataItem& entry, int element, std::u16string_view,
                                  platform::Status error) {
    if (AlternativeTrace* alternative = CurrentAlternative(entry, element)) {
        alternative->error = error;
    }
}

void CTraceRecorder::NameFound(const CVazezozeDataItem& entry, int element,
                               std::u16string_view name) {
    // Taken unless the matcher rejects it next.
    if (AlternativeTrace* alternative = CurrentAlternative(entry, element)) {
        alternative->names.push_back({std::u16string(name), NameTrace::Verdict::kTaken, {}});
    }
}

void CTraceRecorder::NameRejected(const CVazezozeDataItem& entry, int element,
                                  std::u16string_view name, RejectReason reason,
                                  std::u16string_view detail) {
    AlternativeTrace* alternative = CurrentAlternative(entry, element);
    // A rejection counts only for the name just recorded. If the names differ, nothing changes, so
    // an earlier name cannot get a verdict meant for another.
    if (alternative == nullptr || alternative->names.empty() ||
        alternative->names.back().name != name) {
        return;
    }
    NameTrace& trace = alternative->names.back();
    trace.detail = std::u16string(detail);
    // Here the detail is the companion's name, so the comparison of endings below must not run.
    if (reason == RejectReason::kCompanionMissing) {
        trace.verdict = NameTrace::Verdict::kCompanionMissing;
        return;
    }
    // The agent compares letter case; a vendor who wrote ".JPG" for "photo.jpg" wants to know
    // that this alone is the difference.
    const bool caseOnly =
        name.size() >= detail.size() &&
        platform::EqualIgnoringAsciiCase(name.substr(name.size() - detail.size()), detail);
    // For "photo.jpg" and ".JPG" the last four characters agree apart from case, giving
    // kExtensionCase. A name shorter than the extension counts as different; without that length
    // test the subtraction would wrap round and substr would throw.
    trace.verdict =
        caseOnly ? NameTrace::Verdict::kExtensionCase : NameTrace::Verdict::kExtensionDiffers;
}

// Stores the whole unsearched rest as a single alternative, even if it holds several patterns.
void CTraceRecorder::AlternativesAbandoned(const CVazezozeDataItem& entry, int element,
                                           std::u16string_view rest) {
    if (ElementTrace* trace = FileElement(entry, element)) {
        AlternativeTrace alternative;
        alternative.state = AlternativeTrace::State::kAbandoned;
        alternative.pattern = std::u16string(rest);
        trace->alternatives.push_back(std::move(alternative));
    }
}

void CTraceRecorder::AlternativeNeverSearched(const CVazezozeDataItem& entry, int element,
                                              std::u16string_view rest) {
    if (ElementTrace* trace = FileElement(entry, element)) {
        AlternativeTrace alternative;
        alternative.state = AlternativeTrace::State::kNeverSearched;
        alternative.pattern = std::u16string(rest);
        trace->alternatives.push_back(std::move(alternative));
    }
}

void CTraceRecorder::DeviceIdentified(std::u16string_view path, const DeviceIdentity& identity,
                                      bool obtained) {
    DeviceTrace device;
    device.path = std::u16string(path);
    device.identity = identity;
    device.obtained = obtained;
    // Without an identity the key stays unset, which the report shows as "none"; a key made from
    // unobtained numbers could seem to match an entry.
    if (obtained) {
        device.key = DeviceKeyFor(identity.vendor, identity.product);
    }
    // Replaces any device recorded earlier, so the trace holds one at most.
    trace_.device = std::move(device);
}

void CTraceRecorder::DeviceKeyCompared(const CVazezozeDataItem& entry, int element,
                                       std::u16string_view, bool equal) {
    EntryTrace* trace = EntryOf(entry);
    if (trace != nullptr && element >= 0 &&
        static_cast<std::size_t>(element) < trace->devs.size()) {
        // Elements that no such event reaches keep an unset value, which the report words as "not
        // compared".
        trace->devs[static_cast<std::size_t>(element)].namesDevice = equal;
    }
}

void CTraceRecorder::NoDeviceKey(std::u16string_view) {
    // Already told by DeviceIdentified: no key, and no entry is compared.
}

// Corrects the verdicts when a new name displaces an earlier candidate. A first candidate, or one
// whose entry has no file specifications, changes nothing.
void CTraceRecorder::CandidateAdded(const CVazezozeDataItem& candidate, bool replaced) {
    if (!replaced || candidate.files.empty()) {
        return;
    }
    // The name just taken is the last one recorded; every name taken before it for the same
    // entry is gone from the candidate list.
    for (EntryTrace& entry : trace_.entries) {
        // Matched by key, not by address as in EntryOf.
        if (entry.key != candidate.key) {
            continue;
        }
        // Walks the names in the order they were recorded, holding the last taken one seen so far.
        // With a, b and c taken, b marks a as replaced and c marks b, so only c stays taken.
        // Rejected and already replaced names are passed over, so repeated calls do no harm.
        NameTrace* current = nullptr;
        for (ElementTrace& element : entry.files) {
            for (AlternativeTrace& alternative : element.alternatives) {
                for (NameTrace& name : alternative.names) {
                    if (name.verdict == NameTrace::Verdict::kTaken) {
                        if (current != nullptr) {
                            current->verdict = NameTrace::Verdict::kReplaced;
                        }
                        current = &name;
                    }
                }
            }
        }
    }
}

}  // namespace check
