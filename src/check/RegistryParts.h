#pragma once
// The two parts of the configuration as they stand in the registry, read without the merge and
// without completing anything: which part an entry comes from, and the raw list texts whose
// dropped elements the loaded entries no longer show.
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace check {

enum class Part { kMachine, kUser };

// One subkey of a part's launcher key that is not reserved.
struct RawSubkey {
    std::u16string key;
    bool opened = false;  // false: the subkey could not be opened for reading
    // The stored texts; nullopt when the value is missing or cannot be read. The placeholder
    // "-" is kept as it stands.
    std::optional<std::u16string> name, prog, files, devs;

    // Whether the load makes an entry of it: "Name" and "Prog" hold a text other than "" and "-".
    bool GivesEntry() const;
};

struct PartView {
    enum class State {
        kMissing,     // no launcher key: the part contributes nothing
        kRead,        // every subkey listed
        kUnreadable,  // the launcher key exists but cannot be opened or listed to its end
    };
    Part part = Part::kMachine;
    State state = State::kMissing;
    platform::Status error = platform::kSuccess;  // why it is unreadable
    std::vector<RawSubkey> subkeys;               // in enumeration order
};

struct RegistryParts {
    PartView machine;
    PartView user;

    // The subkey of that exact key in a part, if the part has one.
    const RawSubkey* Find(Part part, std::u16string_view key) const;
};

// Reads both parts through read access only.
RegistryParts ReadRegistryParts(platform::IRegistry& registry);

// Where a loaded entry comes from.
enum class Origin {
    kMachine,
    kUser,
    kUserOverMachine,  // both parts hold it; the user's values replaced the machine's
};
Origin OriginOf(const RegistryParts& parts, std::u16string_view key);

}  // namespace check
