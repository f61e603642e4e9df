#pragma once
// The user's remembered choices: "always use this program" ticked in the chooser. A choice says
// that, for one kind of subject (a medium, or a device by its device key), exactly this set of
// claiming entries goes to one of them, which is then started at once without the chooser.
//
// The choices live in the user's profile, HKEY_CURRENT_USER\<profile root>\Choices, one subkey
// per choice (named by a number) with three values:
//   "Subject"  REG_SZ        "Medium", or "Device " and the device key ("Device 298")
//   "Entries"  REG_MULTI_SZ  the keys of the claiming entries, two or more
//   "Start"    REG_SZ        the key of the entry to start, one of "Entries"
// That is outside the launcher key's entries (the profile root is a subkey the load never takes
// for an entry), so no load can ever read a choice as an entry. Only the window thread writes
// them.
//
// A choice that cannot be read whole (a value missing or of another type, fewer than two
// entries, an entry to start that is not one of them, a subject of another form) is damaged: it
// never decides anything and is never dropped, only forgetting every choice removes it, and the
// check tool names it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/VazezozeDataArray.h"
#include "fw_identity.h"
#include "platform/registry.h"

namespace choices {

// Below HKEY_CURRENT_USER.
inline constexpr std::u16string_view kSectionPath = FW_U16(FW_PROFILE_ROOT "\\Choices");
inline constexpr std::u16string_view kSectionName = u"Choices";
inline constexpr std::u16string_view kValueSubject = u"Subject";
inline constexpr std::u16string_view kValueEntries = u"Entries";
inline constexpr std::u16string_view kValueStart = u"Start";

// The subject's text: "Medium" for an empty device key, otherwise "Device <key>".
std::u16string SubjectText(std::u16string_view deviceKey);

}  // namespace choices

struct RememberedChoice {
    std::u16string id;                    // the subkey's name
    std::u16string subject;               // as choices::SubjectText gives it
    std::vector<std::u16string> entries;  // as stored
    std::u16string start;
};

struct DamagedChoice {
    std::u16string id;
    std::u16string reason;  // one sentence, for the check tool
};

struct ChoiceStore {
    std::vector<RememberedChoice> choices;
    std::vector<DamagedChoice> damaged;
    bool empty() const { return choices.empty() && damaged.empty(); }
};

// What the remembered choices decide for the candidates of one event.
struct ChoiceVerdict {
    // The candidate to start at once; none: the chooser comes as without a choice.
    std::optional<int> candidate;
    // The remembered choice that decided (its id), when one did.
    std::u16string decidedBy;
    // Choices that can never decide well any more: their entry to start has been removed or
    // switched off, or no longer claims such a subject at all, or one of their entries has been
    // removed. Their ids.
    std::vector<std::u16string> stale;
};

// The decision itself, without the registry. `subject` as choices::SubjectText gives it;
// `candidates` the claimants of the event; `entries` the configuration they were matched from.
// A choice decides only for exactly its set of entries (keys compared as the registry compares
// names, without regard to ASCII letter case), and never for an entry that is switched off, gone
// or not among the candidates.
ChoiceVerdict DecideByChoices(const std::vector<RememberedChoice>& choices,
                              std::u16string_view subject, const CVazezozeDataArray& candidates,
                              const CVazezozeDataArray& entries);

class CRememberedChoices {
public:
    explicit CRememberedChoices(platform::IRegistry& registry);

    // Every choice stored, and the damaged ones; nothing is created or written.
    ChoiceStore Read() const;
    // Whether anything is stored (a damaged choice too): "Ask me again" has something to do.
    bool Any() const;

    // Decides for the candidates of an event (DecideByChoices over what is stored) and drops the
    // stale choices. `deviceKey` empty for a medium.
    ChoiceVerdict Decide(std::u16string_view deviceKey, const CVazezozeDataArray& candidates,
                         const CVazezozeDataArray& entries);

    // Remembers that this set of candidates (two or more) for this subject goes to `start`, one
    // of them: a choice for the same subject and set takes the new entry to start. False when
    // nothing could be remembered (fewer than two candidates, `start` not one of them, the
    // registry refused).
    bool Remember(std::u16string_view deviceKey, const CVazezozeDataArray& candidates,
                  std::u16string_view start);

    // Forgets every choice, damaged ones too. True when none is left.
    bool ForgetAll();

private:
    void Drop(const std::vector<std::u16string>& ids);

    platform::IRegistry& registry_;
};
