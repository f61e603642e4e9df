// The configuration's one owner: only it writes, a reader elsewhere writes nothing, and a snapshot
// read before the owner's last load or save is never taken over.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/Configuration.h"
#include "platform/fake/registry_fake.h"
#include "support/forwarding_registry.h"
#include "support/launcher_entry.h"
#include "support/text.h"

using namespace platform;

namespace {

std::u16string EntryPath(std::u16string_view key) {
    return std::u16string(vazezoze::kLauncherKey) + std::u16string(key);
}

// Counts the writes and key creations, and lets something else happen before the n-th write, as
// the worker's thread may run in the middle of a save.
class InterleavingRegistry final : public ForwardingRegistry {
public:
    using ForwardingRegistry::ForwardingRegistry;
    Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t size) override {
        ++writes;
        if (writes == interleaveAt && interleave) {
            interleave();
        }
        return ForwardingRegistry::SetValue(key, name, type, data, size);
    }
    Status CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                     RegHandle* result) override {
        ++creations;
        return ForwardingRegistry::CreateKey(parent, subKey, access, result);
    }
    int writes = 0;
    int creations = 0;
    int interleaveAt = 0;
    std::function<void()> interleave;
};

// The user switches the viewer, which so far only the machine's installer wrote, off and the
// camera's second device on; each value of the user's copy is written on its own.
CVazezozeDataArray Edited(const CVazezozeDataArray& entries) {
    CVazezozeDataArray edited;
    for (int i = 0; i < entries.GetCount(); ++i) {
        edited.AddCopy(entries.GetAt(i));
        CVazezozeDataItem& entry = edited.GetAt(i);
        if (entry.key == u"ViewerWnd") {
            entry.active = false;
        } else {
            entry.SetDevOn(1, true);
        }
    }
    return edited;
}

void Install(FakeRegistry& store) {
    PutLauncherEntry(store, kLocalMachine, u"ViewerWnd",
                     {.name = u"Viewer", .prog = u"C:\\viewer.exe", .files = u"<1>*.abc;"});
    PutLauncherEntry(store, kCurrentUser, u"CamWnd",
                     {.name = u"Camera",
                      .prog = u"C:\\cam.exe",
                      .activ = 1,
                      .files = u"",
                      .devs = u"<1>200;<0>300;"});
}

// A reader's snapshot taken before every single write of a save, including those of the reload
// that follows it: the snapshot writes nothing, is refused when it comes back, and the registry
// and the configuration hold exactly what the save wrote.
TEST(Configuration, ASnapshotReadAtAnyWriteOfASaveWritesNothingAndIsNeverTakenOver) {
    // What the save writes when nothing reads meanwhile.
    FakeRegistry quietStore;
    Install(quietStore);
    InterleavingRegistry quiet(quietStore);
    CConfiguration undisturbed(quiet);
    undisturbed.Load();
    quiet.writes = 0;
    ASSERT_TRUE(undisturbed.SaveEntries(Edited(undisturbed.Entries())).empty());
    const int saveWrites = quiet.writes;
    ASSERT_GE(saveWrites, 10) << "two entries of five values each";

    for (int at = 1; at <= saveWrites; ++at) {
        SCOPED_TRACE("a snapshot before write " + std::to_string(at));
        FakeRegistry store;
        Install(store);
        InterleavingRegistry registry(store);
        CConfiguration owner(registry);
        owner.Load();

        std::optional<std::uint64_t> readAt;
        CVazezozeDataArray snapshot;
        std::vector<IncompleteEntry> incomplete;
        registry.writes = 0;
        registry.interleaveAt = at;
        registry.interleave = [&] {
            const int writes = registry.writes;
            const int creations = registry.creations;
            readAt = owner.Generation();
            CVazezozeData reader(registry);
            reader.LoadWithoutWriting(incomplete);
            snapshot = std::move(reader.entries);
            EXPECT_EQ(registry.writes, writes) << "the reader wrote a value";
            EXPECT_EQ(registry.creations, creations) << "the reader created a key";
        };
        EXPECT_TRUE(owner.SaveEntries(Edited(owner.Entries())).empty());
        ASSERT_TRUE(readAt.has_value());
        EXPECT_FALSE(owner.Adopt(*readAt, std::move(snapshot), incomplete))
            << "a snapshot from the middle of a save is older than the save";

        for (const char16_t* key : {u"ViewerWnd", u"CamWnd"}) {
            for (const char16_t* value : {u"Activ", u"Files", u"Devs", u"Prog", u"Name"}) {
                EXPECT_EQ(store.GetValue(kCurrentUser, EntryPath(key), value).value().data,
                          quietStore.GetValue(kCurrentUser, EntryPath(key), value).value().data)
                    << Narrow(key) << " " << Narrow(value);
            }
        }
        ASSERT_EQ(owner.Entries().GetCount(), 2);
        EXPECT_FALSE(owner.Entries().GetAt(0).active);
        EXPECT_EQ(owner.Entries().GetAt(0).files, std::vector<std::u16string>{u"<1>*.abc"})
            << "the user's copy keeps the machine's file list";
    }
}

// Values missing in an entry (an installer wrote only the name and the program) are completed by
// the owner alone: a reader reports the subkey, and the owner writes each default only into a
// value still missing when it gets to it, never into a subkey that has gone meanwhile.
TEST(Configuration, MissingValuesAreCompletedByTheOwnerOnlyWhereTheyAreStillMissing) {
    FakeRegistry store;
    store.PutString(kCurrentUser, EntryPath(u"Half"), u"Name", u"Half");
    store.PutString(kCurrentUser, EntryPath(u"Half"), u"Prog", u"C:\\half.exe");
    store.PutString(kCurrentUser, EntryPath(u"Gone"), u"Name", u"Gone");
    store.PutString(kCurrentUser, EntryPath(u"Gone"), u"Prog", u"C:\\gone.exe");
    InterleavingRegistry registry(store);

    CVazezozeData reader(registry);
    std::vector<IncompleteEntry> incomplete;
    reader.LoadWithoutWriting(incomplete);
    EXPECT_EQ(registry.writes + registry.creations, 0);
    EXPECT_EQ(reader.entries.GetCount(), 2);
    EXPECT_EQ(incomplete,
              (std::vector<IncompleteEntry>{{kCurrentUser, u"Gone"}, {kCurrentUser, u"Half"}}));

    // Meanwhile the user's save gives the entry its list, and an uninstaller removes the other.
    store.PutString(kCurrentUser, EntryPath(u"Half"), u"Files", u"<1>*.txt;");
    RegKey launcher =
        OpenRegKey(store, kCurrentUser, vazezoze::kLauncherKey, regaccess::kAllAccess);
    ASSERT_EQ(store.DeleteKey(launcher.Get(), u"Gone"), kSuccess);

    CConfiguration owner(registry);
    ASSERT_TRUE(owner.Adopt(owner.Generation(), std::move(reader.entries), incomplete));
    EXPECT_EQ(store.GetDword(kCurrentUser, EntryPath(u"Half"), u"Activ"), 1u);
    EXPECT_EQ(store.GetString(kCurrentUser, EntryPath(u"Half"), u"Devs"), u"");
    EXPECT_EQ(store.GetString(kCurrentUser, EntryPath(u"Half"), u"Files"), u"<1>*.txt;")
        << "a value written meanwhile is not a missing one";
    EXPECT_FALSE(store.HasKey(kCurrentUser, EntryPath(u"Gone"))) << "not made again";
}

// Every load and save starts a new generation; a snapshot of the current one is taken over.
TEST(Configuration, EveryLoadAndSaveStartsANewGeneration) {
    FakeRegistry store;
    Install(store);
    CConfiguration owner(store);
    const std::uint64_t first = owner.Generation();
    owner.Load();
    const std::uint64_t loaded = owner.Generation();
    EXPECT_GT(loaded, first);
    CVazezozeData reader(store);
    std::vector<IncompleteEntry> incomplete;
    reader.LoadWithoutWriting(incomplete);
    EXPECT_TRUE(owner.Adopt(loaded, std::move(reader.entries), incomplete));
    EXPECT_EQ(owner.Generation(), loaded) << "taking a snapshot over is no load";
    owner.SaveEntries(Edited(owner.Entries()));
    EXPECT_GE(owner.Generation(), loaded + 2) << "the save and the reload after it";
}

}  // namespace
