#pragma once
// The agent's configuration: the launcher entries and the root of the medium searched last.
//
// Entries live in the registry below the product's key (FW_REGISTRY_ROOT) of HKEY_LOCAL_MACHINE
// (written by installers for every user) and of HKEY_CURRENT_USER (per-user installs and the user's
// own choices), one subkey per entry named by the entry's key, with the values "Name", "Prog",
// "Activ", "Files" and "Devs".
#include <string>
#include <string_view>
#include <vector>

#include "config/VazezozeDataArray.h"
#include "fw_identity.h"
#include "platform/registry.h"

namespace vazezoze {

inline constexpr std::u16string_view kLauncherKey = FW_U16(FW_REGISTRY_ROOT "\\");
inline constexpr std::u16string_view kValueName = u"Name";
inline constexpr std::u16string_view kValueProg = u"Prog";
inline constexpr std::u16string_view kValueActiv = u"Activ";
inline constexpr std::u16string_view kValueFiles = u"Files";
inline constexpr std::u16string_view kValueDevs = u"Devs";
// A text value holding only this counts as missing.
inline constexpr std::u16string_view kPlaceholder = u"-";

// Subkeys of the launcher key that are never entries: the application profile ("2.0") and its
// sections, and "KEYS".
bool IsReservedSubkeyName(std::u16string_view name);

}  // namespace vazezoze

// A subkey in which a load found a value missing (or holding the placeholder, or unusable).
struct IncompleteEntry {
    platform::RegHandle root = platform::kNoKey;
    std::u16string subkey;
    friend bool operator==(const IncompleteEntry&, const IncompleteEntry&) = default;
};

class CVazezozeData {
public:
    explicit CVazezozeData(platform::IRegistry& registry);
    CVazezozeData(const CVazezozeData&) = delete;
    CVazezozeData& operator=(const CVazezozeData&) = delete;
    ~CVazezozeData() = default;

    // Rebuilds `entries` from the machine part, then the user part: an entry met later replaces
    // one with the same key in its place. Subkeys without "Name" or "Prog" give no entry. Missing
    // values are completed in the registry where the agent may write. Never fails.
    void Load();
    // The same entries, read without writing anything (no value, no key): for a reader that is
    // not the configuration's owner. The subkeys in which a value was missing are added to
    // `incomplete`, so that the owner can complete them.
    void LoadWithoutWriting(std::vector<IncompleteEntry>& incomplete);
    // Writes the default into each value of the subkeys that is still missing at this moment, as
    // Load would. A subkey that has gone meanwhile is not created again.
    void CompleteMissingValues(const std::vector<IncompleteEntry>& incomplete) const;
    // Writes every entry into the user part (never deletes anything), creating its launcher key
    // when it is missing. An entry's values are written in an order that never leaves it
    // claiming less than before, wherever the writing stops (see the definition). Answers the
    // names of the entries that were not saved whole, in their order; empty when all were.
    std::vector<std::u16string> Save() const;

    CVazezozeDataArray entries;
    std::u16string mediaRoot;  // root of the medium searched last, with its backslash

private:
    // `incomplete` null: values are completed where the agent may write.
    void LoadRoot(platform::RegHandle root, std::vector<IncompleteEntry>* incomplete);
    bool SaveEntry(platform::RegHandle launcher, const CVazezozeDataItem& item) const;

    platform::IRegistry& registry_;
};
