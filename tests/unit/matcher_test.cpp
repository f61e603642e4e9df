/*
 * Checks how configured entries are matched against the files on a medium and against the path of
 * a device, with fakes in place of file search, registry and device access. A test fills
 * config.entries, runs MatchFiles or MatchDevice and compares the candidates that come back.
 * TraceObserver goes into the same call and notes the decisions in order, so the road to a result
 * can be tested as well as the result. The table of file specifications runs its match a second
 * time with CTraceRecorder, which reads the entries from the config and must therefore be built
 * after they are in place.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/TraceRecorder.h"
#include "config/VazezozeData.h"
#include "launch/Matcher.h"
#include "platform/fake/device_io_fake.h"
#include "platform/fake/device_setup_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "support/element_trace.h"

namespace {

// Name and program follow from the key, so Entry(u"A", ...) gets the program C:\A.exe. The
// elements of files and devs keep their leading switch: "<1>" takes part in the match, "<0>" is
// passed over.
std::unique_ptr<CVazezozeDataItem> Entry(std::u16string key, std::vector<std::u16string> files,
                                         std::vector<std::u16string> devs = {},
                                         bool active = true) {
    auto entry = std::make_unique<CVazezozeDataItem>();
    entry->active = active;
    entry->key = key;
    entry->name = u"Name of " + key;
    entry->prog = u"C:\\" + key + u".exe";
    entry->files = std::move(files);
    entry->devs = std::move(devs);
    return entry;
}

// Writes every decision down, one line each, so that a test can follow the matcher's road.
struct TraceObserver final : CMatchObserver {
    // The reason is left out of the line, so a test can see that an entry was skipped but not why.
    void EntrySkipped(const CVazezozeDataItem& entry, SkipReason) override {
        lines.push_back(u"skip " + entry.key);
    }
    // The element counts from zero within its entry: "off A 0" is the first one.
    void ElementOff(const CVazezozeDataItem& entry, int element) override {
        lines.push_back(u"off " + entry.key + u" " + Number(element));
    }
    // An empty companion stands for an alternative without "<&>"; its line then ends after the
    // pattern.
    void AlternativeSearched(const CVazezozeDataItem&, int, std::u16string_view pattern,
                             std::u16string_view companion) override {
        lines.push_back(u"search " + std::u16string(pattern) +
                        (companion.empty() ? u"" : u" & " + std::u16string(companion)));
    }
    // Two outcomes are told apart here: whatever is not kExtensionDiffers is written as a
    // companion rejection, so a further RejectReason would need a line text of its own.
    void NameRejected(const CVazezozeDataItem&, int, std::u16string_view name, RejectReason reason,
                      std::u16string_view) override {
        lines.push_back(std::u16string(reason == RejectReason::kExtensionDiffers
                                           ? u"reject extension "
                                           : u"reject companion ") +
                        std::u16string(name));
    }
    void AlternativesAbandoned(const CVazezozeDataItem&, int, std::u16string_view rest) override {
        lines.push_back(u"abandon " + std::u16string(rest));
    }
    // A candidate carries either one found file or one device path. The file is looked at first;
    // devs.front() relies on devs being filled whenever files is empty.
    void CandidateAdded(const CVazezozeDataItem& candidate, bool replaced) override {
        lines.push_back(
            (replaced ? u"replace " : u"add ") + candidate.key + u" " +
            (candidate.files.empty() ? candidate.devs.front() : candidate.files.front()));
    }
    // Decimal digits and the minus sign are ASCII, so widening char by char gives the right UTF-16
    // text.
    static std::u16string Number(int n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }
    // Grows over all matches of one test and is not cleared in between, so a test that compares it
    // as a whole should match just once.
    std::vector<std::u16string> lines;
};

}  // namespace

class MatchFilesTest : public ::testing::Test {
protected:
    // The candidates' keys and their found files.
    std::vector<std::u16string> Match(std::vector<std::unique_ptr<CVazezozeDataItem>> entries,
                                      const std::u16string& root = u"M:\\") {
        // Entries of an earlier call must not take part again. The candidates are not cleared here
        // on purpose: emptying them is the task of MatchFiles, and a test below depends on seeing
        // it done.
        config.entries.DeleteAll();
        for (auto& entry : entries) {
            config.entries.AddOrReplace(std::move(entry));
        }
        MatchFiles(config, root, candidates, files, trace);
        std::vector<std::u16string> found;
        for (int i = 0; i < candidates.GetCount(); ++i) {
            const CVazezozeDataItem& candidate = candidates.GetAt(i);
            // However many file elements an entry has, its candidate names the one file that was
            // found and no device.
            EXPECT_TRUE(candidate.devs.empty());
            EXPECT_EQ(candidate.files.size(), 1u);
            found.push_back(candidate.key + u":" + candidate.files.front());
        }
        return found;
    }

    // Declared before config, which is constructed with it; members are built in the order of
    // their declaration.
    platform::FakeRegistry registry;
    CVazezozeData config{registry};
    CVazezozeDataArray candidates;
    platform::FakeFileSearch files;
    TraceObserver trace;
};

// Each case with the candidates the matcher finds and, beside them, what the check tool's trace
// of the same match tells a vendor about every alternative and every name found.
TEST_F(MatchFilesTest, FileSpecificationsAgainstTheMediumsRoot) {
    struct Case {
        const char* name;
        std::vector<std::u16string> filesOnMedium;  // long name, optional "|short name"
        std::u16string spec;
        // In the form Match returns, key and file joined by a colon; the key is A in these cases.
        std::vector<std::u16string> expected;
        std::vector<std::u16string> traced;
    };
    // A companion's name is made from the found name up to its dot and the extension of the
    // companion pattern. For data.abc and "*.def" that is data.def, so other.def does not help.
    // The name readme has no dot, which leaves nothing in front, and the file needed is ".def".
    // The extension after the pattern's dot is compared as plain text and with its letter case:
    // "a.*" asks for an extension that is literally "*", which a.b.c does not have.
    const Case cases[] = {
        {"extension matches",
         {u"x.abc"},
         u"<1>*.abc",
         {u"A:x.abc"},
         {u"search M:\\*.abc", u"x.abc taken"}},
        // Found through its short name X~1.ABC by the system, refused by the extension test.
        {"longer extension",
         {u"x.abcd|X~1.ABC"},
         u"<1>*.abc",
         {},
         {u"search M:\\*.abc", u"x.abcd differs abc"}},
        {"extension in other letter case",
         {u"X.ABC"},
         u"<1>*.abc",
         {},
         {u"search M:\\*.abc", u"X.ABC case abc"}},
        {"pattern without dot is its own extension",
         {u"autorun", u"xautorun"},
         u"<1>autorun",
         {u"A:autorun"},
         {u"search M:\\autorun", u"autorun taken"}},
        {"wildcard after the first dot never yields",
         {u"a.b.c"},
         u"<1>a.*",
         {},
         {u"search M:\\a.*", u"a.b.c differs *"}},
        {"last found wins",
         {u"one.abc", u"two.abc"},
         u"<1>*.abc",
         {u"A:two.abc"},
         {u"search M:\\*.abc", u"one.abc replaced", u"two.abc taken"}},
        {"first alternative found stops the element",
         {u"a.x", u"b.y"},
         u"<1>a.x<|>b.y",
         {u"A:a.x"},
         {u"search M:\\a.x", u"a.x taken", u"abandoned b.y"}},
        {"later alternative searched when the first finds nothing",
         {u"b1.y", u"b2.y"},
         u"<1>a.x<|>b?.y",
         {u"A:b2.y"},
         {u"search M:\\a.x nothing 2", u"search M:\\b?.y", u"b1.y replaced", u"b2.y taken"}},
        {"companion present",
         {u"data.abc", u"data.def"},
         u"<1>*.abc<&>*.def",
         {u"A:data.abc"},
         {u"search M:\\*.abc & *.def", u"data.abc taken"}},
        {"companion missing",
         {u"data.abc", u"other.def"},
         u"<1>*.abc<&>*.def",
         {},
         {u"search M:\\*.abc & *.def", u"data.abc companion M:\\data.def"}},
        {"companion of a name without dot",
         {u"readme", u".def"},
         u"<1>readme<&>x.def",
         {u"A:readme"},
         {u"search M:\\readme & x.def", u"readme taken"}},
        {"final alternative of one character is never searched",
         {u"x"},
         u"<1>a.x<|>x",
         {},
         {u"search M:\\a.x nothing 2", u"never x"}},
        {"final alternative of two characters is",
         {u"xy"},
         u"<1>a.x<|>xy",
         {u"A:xy"},
         {u"search M:\\a.x nothing 2", u"search M:\\xy", u"xy taken"}},
        {"leading separator belongs to the pattern",
         {u"b.y"},
         u"<1><|>b.y",
         {},
         {u"search M:\\<|>b.y nothing 2"}},
        {"switched-off element", {u"x.abc"}, u"<0>*.abc", {}, {u"off"}},
        {"nothing on the medium", {}, u"<1>*.abc", {}, {u"search M:\\*.abc nothing 2"}},
    };
    for (const Case& c : cases) {
        // A new medium for each case, or files of the case before would be found again. The
        // assignment replaces the contents of the same object that Match hands to the matcher.
        files = platform::FakeFileSearch();
        // The root is added by itself because the last case puts no file on it.
        files.AddFolder(u"M:\\");
        for (const std::u16string& file : c.filesOnMedium) {
            const std::size_t bar = file.find(u'|');
            // Without a bar, substr(0, npos) is the whole name. The short name needs the test for
            // npos, since npos + 1 wraps round to 0 and would give the long name once more. For
            // "x.abcd|X~1.ABC" the parts are x.abcd and X~1.ABC.
            files.AddFile(u"M:\\" + file.substr(0, bar),
                          bar == std::u16string::npos ? u"" : file.substr(bar + 1));
        }
        // The vector is filled in a lambda because a braced list would have to copy its elements,
        // and a unique_ptr can only be moved.
        EXPECT_EQ(Match([&] {
                      std::vector<std::unique_ptr<CVazezozeDataItem>> entries;
                      entries.push_back(Entry(u"A", {c.spec}));
                      return entries;
                  }()),
                  c.expected)
            << c.name;
        // Searches must be closed on all roads, including those where a find ends the element
        // before its last alternative.
        EXPECT_EQ(files.OpenSearches(), 0) << c.name;

        check::CTraceRecorder recorder(config);
        // The same match again, on the entries Match left in config, this time with the recorder
        // as observer.
        MatchFiles(config, u"M:\\", candidates, files, recorder);
        const check::MatchTrace trace = recorder.Trace();
        // ASSERT rather than EXPECT, because the lines below index into these vectors.
        ASSERT_EQ(trace.entries.size(), 1u) << c.name;
        ASSERT_EQ(trace.entries[0].files.size(), 1u) << c.name;
        EXPECT_EQ(ElementLines(trace.entries[0].files[0]), c.traced) << c.name;
    }
}

// Viewer first takes pic.jpg, then its second element finds song.mp3 and replaces it, which leaves
// one candidate for the key. Player gets song.mp3 too: a file claimed by one entry stays open to
// others.
TEST_F(MatchFilesTest, OneCandidatePerEntryKeyAndSwitchedOffEntriesTakeNoPart) {
    files.AddFile(u"M:\\pic.jpg");
    files.AddFile(u"M:\\song.mp3");
    std::vector<std::unique_ptr<CVazezozeDataItem>> entries;
    entries.push_back(Entry(u"Viewer", {u"<1>*.jpg", u"<1>*.mp3"}));
    entries.push_back(Entry(u"Player", {u"<1>*.mp3"}));
    entries.push_back(Entry(u"Off", {u"<1>*.jpg"}, {}, false));
    entries.push_back(Entry(u"viewer", {u"<1>*.jpg"}));  // another key: letter case counts
    EXPECT_EQ(
        Match(std::move(entries)),
        (std::vector<std::u16string>{u"Viewer:song.mp3", u"Player:song.mp3", u"viewer:pic.jpg"}));
    // The match also stores the root it was given in the config.
    EXPECT_EQ(config.mediaRoot, u"M:\\");
}

TEST_F(MatchFilesTest, EveryMatchStartsFromAnEmptyList) {
    files.AddFile(u"M:\\pic.jpg");
    std::vector<std::unique_ptr<CVazezozeDataItem>> first;
    first.push_back(Entry(u"Viewer", {u"<1>*.jpg"}));
    // Makes sure that the list holds something before the second match, which has no entries and
    // so can only come back empty if the old candidate was removed.
    ASSERT_EQ(Match(std::move(first)).size(), 1u);
    EXPECT_TRUE(Match({}, u"N:\\").empty());
    EXPECT_EQ(config.mediaRoot, u"N:\\");
}

TEST_F(MatchFilesTest, TheObserverSeesEveryDecisionOnTheAgentsOwnRoad) {
    files.AddFile(u"M:\\a.x");
    files.AddFile(u"M:\\b.X");
    files.AddFile(u"M:\\c.x");
    std::vector<std::unique_ptr<CVazezozeDataItem>> entries;
    entries.push_back(Entry(u"Off", {u"<1>*.x"}, {}, false));
    // The second element walks through four alternatives. "b.*" finds b.X, whose extension is not
    // "*". "*.x" with its companion finds all three files: a.x and c.x lack a.y and c.y, while b.X
    // already fails on its extension, which is tested first. "a.x" is taken, so "zz" is abandoned.
    // The third element still runs and replaces a.x with a.x, then with c.x.
    entries.push_back(Entry(u"A", {u"<0>*.x", u"<1>b.*<|>*.x<&>*.y<|>a.x<|>zz", u"<1>?.x"}));
    Match(std::move(entries));
    EXPECT_EQ(trace.lines, (std::vector<std::u16string>{
                               u"skip Off",
                               u"off A 0",
                               u"search M:\\b.*",
                               u"reject extension b.X",
                               u"search M:\\*.x & *.y",
                               u"reject companion a.x",
                               u"reject extension b.X",
                               u"reject companion c.x",
                               u"search M:\\a.x",
                               u"add A a.x",
                               u"abandon zz",
                               u"search M:\\?.x",
                               u"replace A a.x",
                               u"reject extension b.X",
                               u"replace A c.x",
                           }));
}

class MatchDeviceTest : public ::testing::Test {
protected:
    // The path is taken by value because MatchDevice rewrites it in place; matchedPath keeps the
    // rewritten form for the tests. The candidates must carry that form, not the one passed in.
    std::vector<std::u16string> Match(std::u16string path) {
        MatchDevice(config, path, candidates, identities, trace);
        matchedPath = path;
        std::vector<std::u16string> found;
        for (int i = 0; i < candidates.GetCount(); ++i) {
            const CVazezozeDataItem& candidate = candidates.GetAt(i);
            EXPECT_TRUE(candidate.files.empty());
            EXPECT_EQ(candidate.devs, std::vector<std::u16string>{path});
            found.push_back(candidate.key);
        }
        return found;
    }

    platform::FakeRegistry registry;
    CVazezozeData config{registry};
    CVazezozeDataArray candidates;
    // The order of these members matters: setupApi is built on setup, lookup on setupApi and io,
    // and identities on lookup and texts.
    platform::FakeDeviceSetup setup;
    platform::FakeDeviceIo io;
    SetupApiTable setupApi{setup};
    CUsbDeviceLookup lookup{setupApi, io};
    platform::FakeTextLoader texts;
    CDeviceIdentityParser identities{lookup, texts};
    TraceObserver trace;
    std::u16string matchedPath;
};

TEST_F(MatchDeviceTest, EntriesWhoseSwitchedOnKeyEqualsTheDevicesKeyClaimIt) {
    // The product id 00C8 is 200 in decimal, and that is the key looked for. Cam claims the device
    // with its second element. Zero does not, since "0200" is compared as text and not as a
    // number.
    config.entries.AddOrReplace(Entry(u"Cam", {}, {u"<1>298", u"<1>200"}));
    config.entries.AddOrReplace(Entry(u"Off", {}, {u"<0>200"}));
    config.entries.AddOrReplace(Entry(u"Zero", {}, {u"<1>0200"}));
    config.entries.AddOrReplace(Entry(u"Asleep", {}, {u"<1>200"}, false));
    config.entries.AddOrReplace(Entry(u"Tool", {}, {u"<1>200"}));
    // The driver does not know the device: its identity comes from the path, which is
    // upper-cased on the way and handed to the candidates as it then stands.
    EXPECT_EQ(Match(u"\\\\?\\usb#vid_7c4e&pid_00c8#5&1a#{70e6da79-30f8-4927-a422-29d2b9d98837}"),
              (std::vector<std::u16string>{u"Cam", u"Tool"}));
    EXPECT_EQ(matchedPath,
              u"\\\\?\\USB#VID_7C4E&PID_00C8#5&1A#{70E6DA79-30F8-4927-A422-29D2B9D98837}");
    EXPECT_EQ(candidates.GetAt(0).deviceText, u"");
    // Zero leaves no line, nor does Cam's 298: a switched-on key that merely differs is not
    // reported to the observer.
    EXPECT_EQ(trace.lines,
              (std::vector<std::u16string>{u"add Cam " + matchedPath, u"off Off 0", u"skip Asleep",
                                           u"add Tool " + matchedPath}));
}

TEST_F(MatchDeviceTest, DevicesWithoutKeyOrIdentifiersAreClaimedByNobody) {
    // The product id 02BC is 700 in decimal. Listing 0 and 700 shows that a device without a key
    // is matched neither by a zero nor by its bare product number.
    config.entries.AddOrReplace(Entry(u"Any", {}, {u"<1>0", u"<1>700", u"<1>298"}));
    for (const std::u16string path : {u"\\\\?\\USB#VID_0908&PID_02BC#1#{x}",  // no key
                                      u"\\\\?\\USB#VID_7C4E#1#{x}",           // no product
                                      u"\\\\?\\HID#1#{x}"}) {
        EXPECT_TRUE(Match(path).empty()) << std::string(path.begin(), path.end());
    }
    // The neighbouring product id does have a key, so the same entry claims it; the empty results
    // above are not due to the entry.
    EXPECT_EQ(Match(u"\\\\?\\USB#VID_0908&PID_02BD#1#{x}"), std::vector<std::u16string>{u"Any"});
}
