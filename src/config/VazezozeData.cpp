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

void CVazezozeData::Load() {
    entries.DeleteAll();
    // The user part last, so that the user's copy of an entry wins over the machine's.
    LoadRoot(kLocalMachine);
    LoadRoot(kCurrentUser);
}

void CVazezozeData::LoadRoot(RegHandle root) {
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
        std::uint32_t activ = 0;
        std::u16string name, prog, files, devs;
        // One open for the five values: the configuration is reloaded on every event, and each
        // open is a round trip to the system.
        const KeyForReads key = OpenKeyForReads(registry_, path, root);
        ReadDwordValueOrDefault(registry_, key, kValueActiv, activ);
        ReadStringValueOrDefault(registry_, key, kValueName, name, kPlaceholder, u"");
        ReadStringValueOrDefault(registry_, key, kValueProg, prog, kPlaceholder, u"");
        ReadStringValueOrDefault(registry_, key, kValueFiles, files, kPlaceholder, u"");
        ReadStringValueOrDefault(registry_, key, kValueDevs, devs, kPlaceholder, u"");
        if (name.empty() || prog.empty()) {
            continue;
        }
        auto item = std::make_unique<CVazezozeDataItem>();
        item->active = activ != 0;
        item->key = subkey;
        item->name = std::move(name);
        item->prog = std::move(prog);
        item->files = ParseFlaggedList(files);
        item->devs = ParseFlaggedList(devs);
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
