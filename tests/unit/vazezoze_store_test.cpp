/*
 * Checks how CVazezozeData loads launcher entries from the machine and user parts of a fake
 * registry, and how Save writes them to the user part. Most tests put raw values in place, call
 * Load, change entries in memory, call Save and then load again or read the stored values.
 * Entries, Keys and Claims turn a loaded configuration into plain values that can be compared as a
 * whole. Further tests deny access or let writes fail partway, to see that existing entries
 * survive. The last test repeats the round trip on random content from a fixed seed.
 */
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "config/FlaggedList.h"
#include "config/RegistryAccess.h"
#include "config/VazezozeData.h"
#include "fw_identity.h"
#include "platform/fake/registry_fake.h"
#include "support/config_invariants.h"
#include "support/forwarding_registry.h"
#include "support/launcher_entry.h"
#include "support/text.h"

using namespace platform;
using namespace vazezoze;

namespace {

using Texts = std::vector<std::u16string>;

// Joins without adding a separator, so kLauncherKey has to end in one. The argument may itself be
// a path of several levels, such as 2.0\Settings.
std::u16string Path(std::u16string_view subkey) {
    return std::u16string(kLauncherKey) + std::u16string(subkey);
}

// What the rest of the agent sees of an entry.
using Seen = std::tuple<std::u16string, bool, std::u16string, std::u16string, Texts, Texts>;

// Keeps the order of the list, so comparing two results also compares the positions of the
// entries.
std::vector<Seen> Entries(const CVazezozeData& config) {
    std::vector<Seen> seen;
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        const CVazezozeDataItem& e = config.entries.GetAt(i);
        seen.emplace_back(e.key, e.active, e.name, e.prog, e.files, e.devs);
    }
    return seen;
}

// For tests in which only the presence and order of entries matter.
Texts Keys(const CVazezozeData& config) {
    Texts keys;
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        keys.push_back(config.entries.GetAt(i).key);
    }
    return keys;
}

class VazezozeStore : public ::testing::Test {
protected:
    // An entry as an installer writes it.
    void Install(RegHandle root, std::u16string_view key, std::u16string_view name,
                 std::u16string_view prog, std::optional<std::uint32_t> activ = 1,
                 std::u16string_view files = u"", std::u16string_view devs = u"") {
        // A missing activ is handed on as such, which lets a test create an entry without an Activ
        // value. The empty defaults for files and devs are handed on as empty texts.
        PutLauncherEntry(registry, root, key,
                         {.name = std::u16string(name),
                          .prog = std::u16string(prog),
                          .activ = activ,
                          .files = std::u16string(files),
                          .devs = std::u16string(devs)});
    }

    // What a user without administrator rights may do with the machine part: read it only.
    void ProtectMachinePart() {
        // Denies setting values and creating subkeys but leaves reading and enumerating alone.
        const std::uint32_t write = regaccess::kSetValue | regaccess::kCreateSubKey;
        registry.DenyAccess(kLocalMachine, kLauncherKey, write);
        // The denial is entered for each subkey that exists now, so entries have to be installed
        // before this is called.
        for (const std::u16string& name : registry.SubkeyNames(kLocalMachine, kLauncherKey)) {
            registry.DenyAccess(kLocalMachine, Path(name), write);
        }
    }

    // Runs after each test of the fixture, so a load or save that leaves a key open fails
    // whichever test caused it. It sees only the fixture's registry; a test with a registry of its
    // own has to check that one itself.
    void TearDown() override { EXPECT_EQ(registry.OpenHandleCount(), 0u) << "a key left open"; }

    FakeRegistry registry;
    // Built on the registry above and declared after it, so it is also destroyed first.
    CVazezozeData config{registry};
};

// Two elements, each ended by a semicolon and each starting with a switch prefix, the first on and
// the second off. The other bracketed marks belong to the text of the first element and do not
// split it.
constexpr std::u16string_view kPicFiles =
    u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;";
constexpr std::u16string_view kPicDevs = u"<1>298;<0>512;";

TEST_F(VazezozeStore, TheExampleEntryComesBackUnchangedThroughSaveAndLoad) {
    Install(kLocalMachine, u"PicView32", u"Picture Viewer", u"C:\\Tools\\picview.exe /tray", 1,
            kPicFiles, kPicDevs);
    // Creates a key in the user part that is not an entry, so the load has a user part to walk
    // through that adds nothing.
    registry.PutKey(kCurrentUser, FW_U16(FW_PROFILE_ROOT "\\Settings"));
    config.Load();
    const std::vector<Seen> loaded{
        {u"PicView32", true, u"Picture Viewer", u"C:\\Tools\\picview.exe /tray",
         Texts{u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG", u"<0>SCAN????.RAW"},
         Texts{u"<1>298", u"<0>512"}}};
    EXPECT_EQ(Entries(config), loaded);
    // The first file element carries the prefix for on and the second device element the one for
    // off, and the item reads its switches from these prefixes.
    EXPECT_TRUE(config.entries.GetAt(0).IsFileOn(0));
    EXPECT_FALSE(config.entries.GetAt(0).IsDevOn(1));
    EXPECT_TRUE(config.mediaRoot.empty());

    config.Save();
    const std::u16string user = Path(u"PicView32");
    for (std::u16string_view name : {u"Name", u"Prog", u"Files", u"Devs"}) {
        SCOPED_TRACE(Narrow(name));
        // The raw stored bytes are compared, not the decoded texts, so a lost terminator or
        // semicolon would show.
        auto machine = registry.GetValue(kLocalMachine, user, name);
        auto saved = registry.GetValue(kCurrentUser, user, name);
        ASSERT_TRUE(machine && saved);
        EXPECT_EQ(saved->type, regtype::kSz);
        EXPECT_EQ(saved->data, machine->data) << "the same text, terminator included";
    }
    // The switch is stored as a 32-bit number with its lowest byte first, hence a 1 followed by
    // three zero bytes.
    EXPECT_EQ(registry.GetValue(kCurrentUser, user, u"Activ")->data,
              (std::vector<std::uint8_t>{1, 0, 0, 0}));

    config.Load();
    EXPECT_EQ(Entries(config), loaded);
}

TEST_F(VazezozeStore, SubkeysWithoutNameOrProgGiveNoEntryAndAreCompletedWhereWritable) {
    for (RegHandle root : {kLocalMachine, kCurrentUser}) {
        registry.PutString(root, Path(u"OnlyProg"), u"Prog", u"x.exe");
        // A single dash stands for an empty text, so this subkey has no usable name although the
        // value exists.
        registry.PutString(root, Path(u"Dash"), u"Name", u"-");
        registry.PutString(root, Path(u"Dash"), u"Prog", u"x.exe");
        registry.PutString(root, Path(u"Dash"), u"Files", u"-");
    }
    config.Load();
    EXPECT_EQ(config.entries.GetCount(), 0);
    for (RegHandle root : {kLocalMachine, kCurrentUser}) {
        SCOPED_TRACE(root);
        for (std::u16string_view key : {u"OnlyProg", u"Dash"}) {
            SCOPED_TRACE(Narrow(key));
            // Load fills in what is missing even for a subkey that gives no entry: Activ becomes
            // 1, and absent or dash texts become empty. The Prog value, which was present, stays
            // as it was.
            EXPECT_EQ(registry.GetDword(root, Path(key), u"Activ"), 1u);
            EXPECT_EQ(registry.GetString(root, Path(key), u"Name"), u"");
            EXPECT_EQ(registry.GetString(root, Path(key), u"Prog"), u"x.exe");
            EXPECT_EQ(registry.GetString(root, Path(key), u"Files"), u"");
            EXPECT_EQ(registry.GetString(root, Path(key), u"Devs"), u"");
        }
    }
}

TEST_F(VazezozeStore, TheUserPartOverridesTheMachinePartInPlace) {
    for (const char16_t* key : {u"A", u"B", u"C"}) {
        Install(kLocalMachine, key, u"machine", u"m.exe", 1, u"<1>*.m;");
    }
    // The same key as in the machine part replaces that entry at its position, index 1, and brings
    // its own switch, name, program and lists. Nothing of the machine entry is mixed in.
    Install(kCurrentUser, u"B", u"user", u"u.exe", 0, u"<0>*.m;", u"<1>7;");
    Install(kCurrentUser, u"D", u"user", u"d.exe");
    Install(kCurrentUser, u"c", u"user", u"c.exe");  // another key than C
    config.Load();
    // Keys are compared with their letter case, so c does not replace C but is added after the
    // machine entries, in the order in which the user part is enumerated.
    EXPECT_EQ(Keys(config), (Texts{u"A", u"B", u"C", u"c", u"D"}));
    EXPECT_EQ(Entries(config)[1],
              Seen(u"B", false, u"user", u"u.exe", Texts{u"<0>*.m"}, Texts{u"<1>7"}));
    EXPECT_EQ(std::get<2>(Entries(config)[2]), u"machine");

    // Every load starts afresh: an entry gone from the registry is gone from memory.
    registry.DeleteKey(kCurrentUser, Path(u"D"));
    config.Load();
    EXPECT_EQ(Keys(config), (Texts{u"A", u"B", u"C", u"c"}));
}

TEST_F(VazezozeStore, ReservedSubkeysAreNeverEntriesAndNeverWritten) {
    for (const char16_t* key :
         {u"KEYS", u"Settings", u"Landessprache", u"Sprachen_DLLs", u"2.0", u"Keys2"}) {
        Install(kLocalMachine, key, u"n", u"p.exe");
    }
    // Checks letter case as well. The variant of KEYS is still reserved, while LANDESSPRACHE and
    // settings differ from the reserved spelling and therefore count as entries.
    for (const char16_t* key : {u"kEyS", u"LANDESSPRACHE", u"settings", u"2.0\\Settings"}) {
        // Both texts are present, so these subkeys would qualify as entries by content. Only their
        // names can keep them out.
        registry.PutString(kCurrentUser, Path(key), u"Name", u"n");
        registry.PutString(kCurrentUser, Path(key), u"Prog", u"p.exe");
    }
    // Gives the nested settings key a value of its own. The checks below see that the load does
    // not complete this key or its parent as if they were entries.
    registry.PutDword(kCurrentUser, Path(u"2.0\\Settings"), u"Autorun", 0);
    config.Load();
    EXPECT_EQ(Keys(config), (Texts{u"Keys2", u"LANDESSPRACHE", u"settings"}));
    EXPECT_FALSE(registry.GetValue(kCurrentUser, Path(u"kEyS"), u"Activ"));
    EXPECT_FALSE(registry.GetValue(kCurrentUser, Path(u"2.0"), u"Activ"));
    EXPECT_EQ(registry.SubkeyNames(kCurrentUser, Path(u"2.0")), Texts{u"Settings"});
    EXPECT_FALSE(registry.GetValue(kCurrentUser, Path(u"2.0\\Settings"), u"Activ"));
    EXPECT_FALSE(registry.GetValue(kCurrentUser, Path(u"2.0\\Settings"), u"Files"));
}

TEST_F(VazezozeStore, ActivOfAnyShapeDecidesTheSwitch) {
    Install(kCurrentUser, u"Off", u"n", u"p.exe", 0);
    Install(kCurrentUser, u"Missing", u"n", u"p.exe", std::nullopt);
    Install(kCurrentUser, u"TextZero", u"n", u"p.exe", std::nullopt);
    // The text 0 with its terminator takes four bytes, 30 00 00 00, which fits a 32-bit number and
    // reads as 48. That is not zero, so the entry is on and the value keeps its text type.
    registry.PutString(kCurrentUser, Path(u"TextZero"), u"Activ", u"0");
    Install(kCurrentUser, u"TextLong", u"n", u"p.exe", std::nullopt);
    // Two digits and the terminator take six bytes, too many for a 32-bit number. The value cannot
    // be read as one and is replaced by 1.
    registry.PutString(kCurrentUser, Path(u"TextLong"), u"Activ", u"00");
    config.Load();
    std::vector<std::pair<std::u16string, bool>> switches;
    for (const Seen& e : Entries(config)) {
        switches.emplace_back(std::get<0>(e), std::get<1>(e));
    }
    EXPECT_EQ(switches,
              (std::vector<std::pair<std::u16string, bool>>{
                  {u"Missing", true}, {u"Off", false}, {u"TextLong", true}, {u"TextZero", true}}));
    EXPECT_EQ(registry.GetDword(kCurrentUser, Path(u"TextLong"), u"Activ"), 1u);
    EXPECT_EQ(registry.GetValue(kCurrentUser, Path(u"TextZero"), u"Activ")->type, regtype::kSz);
}

TEST_F(VazezozeStore, AMachinePartTheUserMayOnlyReadIsLoadedAndLeftUnchanged) {
    Install(kLocalMachine, u"PicView32", u"Picture Viewer", u"picview.exe", std::nullopt,
            kPicFiles);
    registry.PutString(kLocalMachine, Path(u"PicView32"), u"Devs", u"-");
    Install(kLocalMachine, u"Hidden", u"n", u"p.exe");
    // Called after the installs, because it protects only the subkeys that exist at that moment.
    ProtectMachinePart();
    // A subkey whose values cannot be read gives no entry, and it does not stop the other subkeys
    // from being loaded.
    registry.DenyAccess(kLocalMachine, Path(u"Hidden"), regaccess::kQueryValue);
    registry.PutKey(kCurrentUser, kLauncherKey);
    config.Load();
    ASSERT_EQ(Keys(config), Texts{u"PicView32"});
    EXPECT_TRUE(config.entries.GetAt(0).active) << "a missing Activ reads as on";
    EXPECT_EQ(config.entries.GetAt(0).files.size(), 2u);
    EXPECT_TRUE(config.entries.GetAt(0).devs.empty());
    EXPECT_FALSE(registry.GetValue(kLocalMachine, Path(u"PicView32"), u"Activ"));
    // The dash is read as an empty list, but the text itself stays because the completion cannot
    // be written.
    EXPECT_EQ(registry.GetString(kLocalMachine, Path(u"PicView32"), u"Devs"), u"-");

    // The user's choices go to the user part and win from then on.
    config.entries.GetAt(0).active = false;
    config.entries.GetAt(0).SetFileOn(0, false);
    config.Save();
    config.Load();
    ASSERT_EQ(Keys(config), Texts{u"PicView32"});
    EXPECT_FALSE(config.entries.GetAt(0).active);
    EXPECT_FALSE(config.entries.GetAt(0).IsFileOn(0));
    // The machine part still holds the installer's text, so the switched off file can have come
    // only from the user's copy.
    EXPECT_EQ(registry.GetString(kLocalMachine, Path(u"PicView32"), u"Files"), kPicFiles);
}

TEST_F(VazezozeStore, ARootWithoutALauncherKeyItMayReadContributesNothing) {
    Install(kLocalMachine, u"M", u"n", u"p.exe");
    Install(kCurrentUser, u"U", u"n", u"p.exe");
    // Without the right to enumerate, the machine part gives no names. The user part must be
    // loaded all the same.
    registry.DenyAccess(kLocalMachine, kLauncherKey, regaccess::kEnumerateSubKeys);
    config.Load();
    EXPECT_EQ(Keys(config), Texts{u"U"});

    FakeRegistry empty;
    CVazezozeData nothing(empty);
    // An entry placed in memory beforehand shows that Load empties the list even if neither part
    // of the registry has a launcher key.
    nothing.entries.AddCopy(config.entries.GetAt(0));
    nothing.Load();
    EXPECT_EQ(nothing.entries.GetCount(), 0);
    EXPECT_FALSE(empty.HasKey(kCurrentUser, kLauncherKey)) << "loading creates no launcher key";
}

// A profile where only an installer wrote machine entries: the user's switch must survive.
TEST_F(VazezozeStore, SaveCreatesAMissingUserLauncherKeySoThatTheUsersSwitchLasts) {
    Install(kLocalMachine, u"M", u"n", u"p.exe");
    ProtectMachinePart();
    config.Load();
    ASSERT_EQ(config.entries.GetCount(), 1);
    config.entries.GetAt(0).active = false;
    // The user part has no launcher key at this point, so Save has to create that key and the
    // entry's subkey before it can write the values.
    config.Save();
    EXPECT_TRUE(registry.HasKey(kCurrentUser, Path(u"M")));
    config.Load();
    ASSERT_EQ(config.entries.GetCount(), 1);
    EXPECT_FALSE(config.entries.GetAt(0).active);
}

TEST_F(VazezozeStore, SaveWritesEveryEntryAndDeletesNothing) {
    Install(kCurrentUser, u"Empty", u"n", u"p.exe", 1, u"<1>a;", u"<1>1;");
    registry.PutDword(kCurrentUser, Path(u"Empty"), u"Extra", 42);
    // Without a name this subkey is no entry, so it is absent from the list that Save walks
    // through and its value has to remain.
    registry.PutString(kCurrentUser, Path(u"NoName"), u"Prog", u"p.exe");
    registry.PutKey(kCurrentUser, Path(u"Empty\\Child"));
    config.Load();
    // The list now holds one entry with no elements. Save must still write both lists, because
    // leaving them out would keep the old texts and the next load would bring the elements back.
    config.entries.GetAt(0).files.clear();
    config.entries.GetAt(0).devs.clear();
    config.Save();
    for (std::u16string_view list : {u"Files", u"Devs"}) {
        auto value = registry.GetValue(kCurrentUser, Path(u"Empty"), list);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, regtype::kSz);
        // Two zero bytes are the terminator alone, that is, an empty text and not a missing value.
        EXPECT_EQ(value->data, (std::vector<std::uint8_t>{0, 0}));
    }
    EXPECT_EQ(registry.GetDword(kCurrentUser, Path(u"Empty"), u"Extra"), 42u);
    EXPECT_TRUE(registry.HasKey(kCurrentUser, Path(u"Empty\\Child")));
    EXPECT_EQ(registry.GetString(kCurrentUser, Path(u"NoName"), u"Prog"), u"p.exe");
}

// A registry whose value writes fail from the armed one on, counted from 1.
class FailingFromWrite final : public ForwardingRegistry {
public:
    using ForwardingRegistry::ForwardingRegistry;
    // Counts the write first and compares afterwards, so with failFrom at 3 the first two writes
    // pass and the third is refused. The counter goes on rising, so the later ones are refused
    // too.
    Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t size) override {
        ++writes;
        if (failFrom != 0 && writes >= failFrom) {
            return kAccessDenied;
        }
        return ForwardingRegistry::SetValue(key, name, type, data, size);
    }
    int failFrom = 0;  // 0: none fails
    // Includes writes made while loading. A test that wants to count only those of Save sets it
    // back to zero first.
    int writes = 0;
};

// What the entries claim, by key: the elements switched on of an entry that is switched on.
std::map<std::u16string, std::set<std::u16string>> Claims(IRegistry& registry) {
    // Loads a configuration of its own from the registry, so the result shows what is stored and
    // not what some edited object still holds in memory.
    CVazezozeData config(registry);
    config.Load();
    std::map<std::u16string, std::set<std::u16string>> claims;
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        const CVazezozeDataItem& entry = config.entries.GetAt(i);
        // The lookup creates an empty set even for an entry that is switched off. This keeps an
        // entry that claims nothing apart from one that is gone, which has no key in the map.
        std::set<std::u16string>& claimed = claims[entry.key];
        for (int f = 0; entry.active && f < static_cast<int>(entry.files.size()); ++f) {
            if (entry.IsFileOn(f)) {
                // The first three characters are the switch prefix. Removing them leaves the bare
                // element, so one that was switched on later compares equal to its wanted form.
                claimed.insert(u"file " + entry.files[f].substr(3));
            }
        }
        for (int d = 0; entry.active && d < static_cast<int>(entry.devs.size()); ++d) {
            if (entry.IsDevOn(d)) {
                claimed.insert(u"device " + entry.devs[d].substr(3));
            }
        }
    }
    return claims;
}

TEST_F(VazezozeStore, ASaveThatStopsAtAnyWriteLeavesEntriesClaimingAtLeastWhatTheyDidAndNamesThem) {
    // An entry of the machine part that the user never saved, and one that the user's copy
    // replaces; in each the user switches on what was off. Every write in turn fails, and so do
    // the ones after it (a registry that broke off for good).
    const std::function<void(FakeRegistry&)> installed = [](FakeRegistry& r) {
        // Present only in the machine part. Its RAW element is off at first and is switched on by
        // the edit below.
        PutLauncherEntry(r, kLocalMachine, u"PicView32",
                         {u"Picture Viewer", u"C:\\Tools\\picview.exe /tray", 1,
                          u"<1>*.JPG;<0>*.RAW;", u"<1>298;"});
        PutLauncherEntry(r, kLocalMachine, u"Player",
                         {u"Player", u"C:\\Tools\\player.exe", 1, u"<1>*.mp3;", u""});
        // The user's copy is switched off as a whole and has one element more than the machine's.
        // It therefore claims nothing at the start, although its first element is on.
        PutLauncherEntry(r, kCurrentUser, u"Player",
                         {u"Player", u"C:\\Tools\\player.exe", 0, u"<1>*.mp3;<0>*.ogg;", u""});
    };
    // The state after a complete save: each element of both entries is on, including those that
    // the edits added.
    const std::map<std::u16string, std::set<std::u16string>> wanted = {
        {u"PicView32", {u"file *.JPG", u"file *.RAW", u"device 298"}},
        {u"Player", {u"file *.mp3", u"file *.ogg"}}};
    // One write each for Name, Prog, Activ, Files and Devs. If Save comes to write another value
    // per entry, this number has to follow, since the loop bound and the expected reports depend
    // on it.
    constexpr int kWritesPerEntry = 5;
    // Runs from 1 to 11. Two entries make ten writes, so in the last round the failure point lies
    // beyond the save and nothing fails.
    for (int failFrom = 1; failFrom <= 2 * kWritesPerEntry + 1; ++failFrom) {
        SCOPED_TRACE("writes fail from write " + std::to_string(failFrom));
        FakeRegistry store;
        installed(store);
        // Taken from the store directly, before the failing wrapper exists, so it shows the
        // installed state and does not touch the write counter.
        const auto before = Claims(store);
        FailingFromWrite failing(store);
        CVazezozeData edited(failing);
        edited.Load();
        // Entry 0 is PicView32 and entry 1 is Player, in the order in which the machine part is
        // enumerated. Both had their second file element off.
        edited.entries.GetAt(0).SetFileOn(1, true);
        edited.entries.GetAt(1).active = true;
        edited.entries.GetAt(1).SetFileOn(1, true);
        // Done after the load, so that write 1 is the first write of Save even if the load had
        // written something.
        failing.writes = 0;
        failing.failFrom = failFrom;

        const Texts unsaved = edited.Save();

        const auto after = Claims(store);
        for (const auto& [key, claimed] : before) {
            // The assertion has to come first, because the lookups in the inner loop need the key
            // to be present.
            ASSERT_TRUE(after.contains(key)) << Narrow(key) << " is no entry any more";
            for (const std::u16string& element : claimed) {
                EXPECT_TRUE(after.at(key).contains(element))
                    << Narrow(key) << " no longer claims " << Narrow(element);
            }
        }
        // The reports follow from the count. With failFrom at 7, writes 1 to 5 have stored Picture
        // Viewer completely and Player stops at its second value, so only Player is reported. At 5
        // or less the first entry is incomplete as well and both are reported.
        if (failFrom > 2 * kWritesPerEntry) {
            EXPECT_TRUE(unsaved.empty());
            EXPECT_EQ(after, wanted);
        } else if (failFrom > kWritesPerEntry) {
            EXPECT_EQ(unsaved, Texts{u"Player"});
            EXPECT_EQ(after.at(u"PicView32"), wanted.at(u"PicView32"));
        } else {
            EXPECT_EQ(unsaved, (Texts{u"Picture Viewer", u"Player"}));
        }
    }
}

TEST_F(VazezozeStore, WithoutTheUsersLauncherKeyEveryEntryIsReportedUnsaved) {
    Install(kLocalMachine, u"M", u"Machine entry", u"p.exe");
    Install(kLocalMachine, u"N", u"Other entry", u"q.exe");
    // Denying the launcher key itself keeps Save from reaching any entry below it, so no single
    // value write is even attempted.
    registry.DenyAccess(kCurrentUser, kLauncherKey, regaccess::kAllAccess);
    config.Load();
    // The report gives the display names in list order, not the subkey names.
    EXPECT_EQ(config.Save(), (Texts{u"Machine entry", u"Other entry"}));
    EXPECT_FALSE(registry.HasKey(kCurrentUser, Path(u"M")));
}

TEST_F(VazezozeStore, TextsWithoutTerminatorKeepTheirLastCharacterThroughARoundTrip) {
    const std::u16string prog = u"C:\\Tools\\picview.exe";
    Install(kLocalMachine, u"PicView32", u"Picture Viewer", u"");
    // The path has 20 characters, which makes 42 bytes with the terminator. Cutting two leaves 40
    // bytes that end in the last letter.
    std::vector<std::uint8_t> raw = TextToRegBytes(prog);
    raw.resize(raw.size() - 2);
    registry.PutValue(kLocalMachine, Path(u"PicView32"), u"Prog", regtype::kSz, raw);
    registry.PutKey(kCurrentUser, kLauncherKey);
    config.Load();
    ASSERT_EQ(config.entries.GetCount(), 1);
    // A reader that always dropped the final character as the terminator would lose the last e
    // here.
    EXPECT_EQ(config.entries.GetAt(0).prog, prog);
    config.Save();
    EXPECT_EQ(registry.GetString(kCurrentUser, Path(u"PicView32"), u"Prog"), prog);
    config.Load();
    EXPECT_EQ(config.entries.GetAt(0).prog, prog);
}

TEST_F(VazezozeStore, UnusualSubkeyNamesAreEntriesUnlessTooLongToEnumerate) {
    // Includes spaces at both ends, characters outside ASCII, and names that look like the dash
    // placeholder or a list element, none of which has a special meaning as a subkey name. The
    // last two names lie on either side of the length limit.
    const Texts names{u" spaced ",
                      u"\x00E4\x20AC\x03A9",
                      u"a.b",
                      u"-",
                      u";<1>",
                      std::u16string(254, u'n'),
                      std::u16string(255, u'o')};
    for (const std::u16string& name : names) {
        // Activ is left out on purpose: the load adds it to the subkeys that it visits, so its
        // absence from the overlong one shows that this one was passed over.
        Install(kCurrentUser, name, u"N" + name, u"p.exe", std::nullopt, u"<1>" + name);
    }
    config.Load();
    // Leaves out the last name, with its 255 characters, which cannot be enumerated. The one with
    // 254 still has to appear.
    Texts expected(names.begin(), names.end() - 1);
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return a[0] < b[0];  // the registry's order, which these first characters decide
    });
    EXPECT_EQ(Keys(config), expected);
    EXPECT_FALSE(registry.GetValue(kCurrentUser, Path(names.back()), u"Activ"))
        << "a subkey that cannot be enumerated is not touched";
    const std::vector<Seen> loaded = Entries(config);
    config.Save();
    config.Load();
    EXPECT_EQ(Entries(config), loaded);
}

// Random values of every type and size in both parts: the load never fails, keeps its invariants
// and rewrites only what it completes; and whatever the user saves afterwards is what the next
// load gives back.
TEST_F(VazezozeStore, AnyRegistryContentLoadsAndWhatTheUserSavesSurvives) {
    // Mixes ordinary names with reserved ones, their variants in other letter case, and names at
    // the length limit.
    const Texts pool{u"PicView32",
                     u"A",
                     u"b",
                     u"2.0",
                     u"KEYS",
                     u"keys",
                     u"Settings",
                     u"Sprachen_DLLs",
                     u"landessprache",
                     u" x ",
                     u"\x00E4",
                     u"-",
                     std::u16string(254, u'n'),
                     std::u16string(255, u'o')};
    // Switch prefixes, separators, the dash and a malformed prefix, put together at random so that
    // texts both follow and break the list form.
    const std::vector<std::u16string_view> pieces{u"<1>", u"<0>", u";", u"-",      u"0",
                                                  u"<|>", u"<&>", u"x", u"\xFFFF", u"<2>"};
    const std::uint32_t types[] = {
        regtype::kSz,      regtype::kExpandSz, regtype::kBinary, regtype::kDword,
        regtype::kMultiSz, regtype::kQword,    regtype::kNone,   0x1234};
    const char16_t* values[] = {u"Name", u"Prog", u"Activ", u"Files", u"Devs"};
    // The fixed seed makes each run produce the same sequence, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 random(20240517);
    // Gives a number from 0 to n - 1, so n must not be zero. Each call advances the sequence, and
    // adding one changes the content of all that follows.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        FakeRegistry reg;
        reg.PutKey(kCurrentUser, kLauncherKey);
        // Up to six subkeys. The same name can be drawn more than once, in which case the later
        // values replace the earlier ones.
        for (std::size_t n = pick(7); n > 0; --n) {
            RegHandle root = pick(2) ? kLocalMachine : kCurrentUser;
            std::u16string path = Path(pool[pick(pool.size())]);
            reg.PutKey(root, path);
            for (const char16_t* value : values) {
                if (pick(5) == 0) {
                    continue;  // missing
                }
                std::vector<std::uint8_t> data;
                if (pick(2)) {
                    std::u16string text;
                    for (std::size_t k = pick(6); k > 0; --k) {
                        text += pieces[pick(pieces.size())];
                    }
                    data = TextToRegBytes(text);
                    // Removes 0, 1 or 2 bytes. One leaves an odd length that cuts a character in
                    // half, two drop the terminator. The encoded text always has its terminator,
                    // so there are at least two bytes to remove from.
                    data.resize(data.size() - pick(3));
                } else {
                    // Two out of three are 0 to 8 bytes long, around the size of a 32-bit number;
                    // the others reach 599 bytes.
                    data.resize(pick(3) ? pick(9) : pick(600));
                    for (auto& byte : data) {
                        // Zeros are favoured, so that terminators turn up in the middle of the
                        // data and numbers often come out as zero.
                        byte = static_cast<std::uint8_t>(pick(3) ? 0 : random());
                    }
                }
                // The type is drawn independently of the data, so a number may be labelled as text
                // and the other way round.
                reg.PutValue(root, path, value, types[pick(std::size(types))], data);
            }
        }
        // In about a quarter of the rounds the machine subkeys may only be read, so that the load
        // meets completions it cannot write.
        if (pick(4) == 0) {
            const std::uint32_t write = regaccess::kSetValue | regaccess::kCreateSubKey;
            for (const std::u16string& name : reg.SubkeyNames(kLocalMachine, kLauncherKey)) {
                reg.DenyAccess(kLocalMachine, Path(name), write);
            }
        }
        // Records the five known values of each subkey directly below the launcher key. Missing
        // values are left out, so the comparison below covers only changes to values that existed
        // before the load.
        auto snapshot = [&] {
            std::vector<std::tuple<RegHandle, std::u16string, std::u16string, RegValue>> all;
            for (RegHandle root : {kLocalMachine, kCurrentUser}) {
                for (const std::u16string& name : reg.SubkeyNames(root, kLauncherKey)) {
                    for (const char16_t* value : values) {
                        if (auto v = reg.GetValue(root, Path(name), value)) {
                            all.emplace_back(root, name, value, *v);
                        }
                    }
                }
            }
            return all;
        };
        const auto before = snapshot();

        CVazezozeData data(reg);
        data.Load();
        EXPECT_EQ(BrokenLoadInvariants(data), std::vector<std::string>{});
        for (const auto& [root, name, value, stored] : before) {
            // A completion may replace a value but not remove it, so each recorded one must still
            // be there.
            auto now = reg.GetValue(root, Path(name), value);
            ASSERT_TRUE(now) << "a value was deleted";
            if (now->type == stored.type && now->data == stored.data) {
                continue;
            }
            // Only the completions may change a value: the number 1, or the empty text.
            EXPECT_FALSE(IsReservedSubkeyName(name));
            // Wrapped in a view so that the characters are compared; two plain pointers would be
            // compared by address.
            if (std::u16string_view(value) == u"Activ") {
                EXPECT_EQ(reg.GetDword(root, Path(name), value), 1u);
            } else {
                EXPECT_EQ(now->data, TextToRegBytes(u""));
            }
        }

        // The user switches a few things and saves; the next load shows exactly that.
        for (int i = 0; i < data.entries.GetCount(); ++i) {
            CVazezozeDataItem& e = data.entries.GetAt(i);
            e.active = pick(2) == 0;
            for (int f = 0; f < static_cast<int>(e.files.size()); ++f) {
                e.SetFileOn(f, pick(2) == 0);
            }
            for (int d = 0; d < static_cast<int>(e.devs.size()); ++d) {
                e.SetDevOn(d, pick(2) == 0);
            }
        }
        // Taken before Save, so it records what the user sees in memory, and the load afterwards
        // is measured against that.
        const std::vector<Seen> saved = Entries(data);
        data.Save();
        data.Load();
        EXPECT_EQ(Entries(data), saved);
        // This registry is local to the round, so the handle check in TearDown does not cover it.
        EXPECT_EQ(reg.OpenHandleCount(), 0u);
    }
}

}  // namespace
