#pragma once
// What one run of the check tool found, ready to be written as text or as JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/Lint.h"
#include "check/MatchTrace.h"
#include "check/RegistryParts.h"
#include "config/Policies.h"

namespace check {

enum class Mode { kMedium, kDevice, kLint };

// What the agent does with the candidates of an event.
enum class Decision {
    kNone,          // nothing claims the event
    kLaunchAtOnce,  // exactly one candidate: started or activated without asking
    kChooser,       // several: the window lists them and the user picks one
    kRemembered,    // several, and the user decided once for exactly them: that one at once
    kHeldBack,      // a policy keeps the agent from starting or showing anything by itself
};

// One of the user's remembered choices, as far as the run met it.
struct ChoiceReport {
    std::u16string id;     // its subkey below the choices' section
    std::u16string start;  // the entry it starts; damaged: empty
    std::u16string note;   // why it is stale or damaged; empty when it decided
};

// The administrator's word on the event, as the agent reads it at an arrival.
struct PolicyReport {
    std::optional<policy::Reading> heldBy;  // the value that holds the event back
    std::uint32_t driveType = 0;            // of a medium, as GetDriveType tells it
    std::vector<policy::Reading> damaged;   // values of a type or size that counts as absent
    // A forced language that names no language module, which the agent ignores.
    std::optional<policy::Reading> ignoredLanguage;
};

struct CandidateReport {
    std::u16string key;
    std::u16string name;
    std::u16string found;    // the file name, or the device interface path
    std::u16string command;  // exactly the text the application would receive
    bool handedOver = true;  // false: longer than an atom name can be, so never handed over
};

struct EntryOriginReport {
    std::u16string key;
    Origin origin = Origin::kMachine;
};

struct MatchReport {
    Mode mode = Mode::kMedium;
    std::u16string target;  // the root searched, or the interface path given
    MatchTrace trace;
    std::vector<Origin> origins;  // one per entry of the trace
    // Subkeys of both parts that the load leaves out, with the reason.
    std::vector<LintFinding> ignored;
    std::vector<CandidateReport> candidates;
    Decision decision = Decision::kNone;
    // With several candidates: the user's choice that decides for them, if any; the choices
    // that the agent drops at such an event (stale) and those it cannot read (damaged).
    std::optional<ChoiceReport> remembered;
    std::vector<ChoiceReport> staleChoices;
    std::vector<ChoiceReport> damagedChoices;
    PolicyReport policies;
};

struct LintReport {
    std::vector<LintFinding> findings;
    int subkeysChecked = 0;
};

// The part a finding or an origin names, in words.
std::u16string_view PartName(Part part);
std::u16string_view OriginName(Origin origin);
std::u16string_view DecisionName(Decision decision);

}  // namespace check
