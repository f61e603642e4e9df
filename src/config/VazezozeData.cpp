#include "config/VazezozeData.h"

#include <memory>
#include <vector>

#include "config/FlaggedList.h"
#include "config/RegistryAccess.h"
#include "platform/ascii.h"

using namespace platform;

namespace vazezoze {

bool IsReservedSubkeyName(std::u16string_view name) {
    return name == u"Sprachen_DLLs" || name == u"Landessprache" || name == u"Settings" ||
           EqualIgnoringAsciiCase(name, u"KEYS") || name == u"2.0";
}

}  // namespace vazezoze

using namespace vazezoze;

CVazezozeData::CVazezozeData(IRegistry& registry) : registry_(registry) {}

namespace {

struct EntryValues {
    std::uint32_t activ = 0;
    std::u16string name, prog, files, devs;
};

// The five values of an entry's subkey, each missing one as its default; false when one was
// missing (and, for a writable key, completed) or could not be read.
bool ReadEntryValues(IRegistry& registry, const KeyForReads& key, EntryValues& values) {
    bool whole = ReadDwordValueOrDefault(registry, key, kValueActiv, values.activ);
    whole &= ReadStringValueOrDefault(registry, key, kValueName, values.name, kPlaceholder, u"");
    whole &= ReadStringValueOrDefault(registry, key, kValueProg, values.prog, kPlaceholder, u"");
    whole &= ReadStringValueOrDefault(registry, key, kValueFiles, values.files, kPlaceholder, u"");
    whole &= ReadStringValueOrDefault(registry, key, kValueDevs, values.devs, kPlaceholder, u"");
    return whole;
}

}  // namespace

void CVazezozeData::Load() {
    entries.DeleteAll();
    // The user part last, so that the user's copy of an entry wins over the machine's.
    LoadRoot(kLocalMachine, nullptr);
    LoadRoot(kCurrentUser, nullptr);
}

void CVazezozeData::LoadWithoutWriting(std::vector<IncompleteEntry>& incomplete) {
    entries.DeleteAll();
    LoadRoot(kLocalMachine, &incomplete);
    LoadRoot(kCurrentUser, &incomplete);
}

void CVazezozeData::CompleteMissingValues(const std::vector<IncompleteEntry>& incomplete) const {
    for (const IncompleteEntry& entry : incomplete) {
        const std::u16string path = std::u16string(kLauncherKey) + entry.subkey;
        KeyForReads key;
        key.key = OpenOrCreateKey(registry_, path, entry.root, kReadAndComplete, false);
        key.writable = static_cast<bool>(key.key);
        if (key) {
            EntryValues values;
            ReadEntryValues(registry_, key, values);
        }
    }
}

void CVazezozeData::LoadRoot(RegHandle root, std::vector<IncompleteEntry>* incomplete) {
    std::vector<std::u16string> names;
    {
        RegKey launcher = OpenOrCreateKey(registry_, kLauncherKey, root, regaccess::kRead, false);
        if (!launcher) {
            return;
        }
        EnumSubkeyNames(registry_, launcher.Get(), names);
    }
    for (const std::u16string& subkey : names) {
        if (IsReservedSubkeyName(subkey)) {
            continue;
        }
        const std::u16string path = std::u16string(kLauncherKey) + subkey;
        // One open for the five values: the configuration is reloaded on every event, and each
        // open is a round trip to the system.
        KeyForReads key;
        if (incomplete == nullptr) {
            key = OpenKeyForReads(registry_, path, root);
        } else {
            key.key = OpenOrCreateKey(registry_, path, root, regaccess::kRead, false);
        }
        EntryValues values;
        if (!ReadEntryValues(registry_, key, values) && incomplete != nullptr && key) {
            incomplete->push_back({root, subkey});
        }
        if (values.name.empty() || values.prog.empty()) {
            continue;
        }
        auto item = std::make_unique<CVazezozeDataItem>();
        item->active = values.activ != 0;
        item->key = subkey;
        item->name = std::move(values.name);
        item->prog = std::move(values.prog);
        item->files = ParseFlaggedList(values.files);
        item->devs = ParseFlaggedList(values.devs);
        entries.AddOrReplace(std::move(item));
    }
}

std::vector<std::u16string> CVazezozeData::Save() const {
    // Created when missing: in a profile where only an installer wrote machine entries, the
    // user's switches would otherwise be lost without a word.
    RegKey launcher =
        OpenOrCreateKey(registry_, kLauncherKey, kCurrentUser, regaccess::kAllAccess, true);
    std::vector<std::u16string> failed;
    for (int i = 0; i < entries.GetCount(); ++i) {
        const CVazezozeDataItem& item = entries.GetAt(i);
        if (!launcher || !SaveEntry(launcher.Get(), item)) {
            failed.push_back(item.name);
        }
    }
    return failed;
}

bool CVazezozeData::SaveEntry(RegHandle launcher, const CVazezozeDataItem& item) const {
    // A subkey of the user part is an entry, and then replaces the machine's entry of the same
    // key, once it holds both "Name" and "Prog"; what it misses then counts as empty lists and
    // switched on. So the switch and the lists go first and the two values that make it an
    // entry last, and the writing stops at the first failure: wherever it stops, the subkey is
    // either no entry yet (the machine's entry, or none, claims as before) or one whose lists
    // are the saved ones. An entry that was already the user's holds all five values, and each
    // value replaced on its own claims what either the old or the new state claims.
    return WriteDwordValue(registry_, item.key, launcher, kValueActiv, item.active ? 1 : 0) &&
           WriteStringValue(registry_, item.key, launcher, kValueFiles,
                            JoinFlaggedList(item.files)) &&
           WriteStringValue(registry_, item.key, launcher, kValueDevs,
                            JoinFlaggedList(item.devs)) &&
           WriteStringValue(registry_, item.key, launcher, kValueProg, item.prog) &&
           WriteStringValue(registry_, item.key, launcher, kValueName, item.name);
}
