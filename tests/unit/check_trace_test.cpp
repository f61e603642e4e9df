// The check tool's trace of the matcher: for each file specification of the matcher's own table,
// what a vendor is told about every alternative and every name found.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/TraceRecorder.h"
#include "config/VazezozeData.h"
#include "launch/Matcher.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/text.h"

using check::AlternativeTrace;
using check::NameTrace;

namespace {

std::u16string Number(std::int64_t n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// One line per alternative and per name of the first element of the first entry.
std::vector<std::u16string> ElementLines(const check::ElementTrace& element) {
    std::vector<std::u16string> lines;
    if (!element.on) {
        lines.push_back(u"off");
    }
    for (const AlternativeTrace& alternative : element.alternatives) {
        switch (alternative.state) {
            case AlternativeTrace::State::kAbandoned:
                lines.push_back(u"abandoned " + alternative.pattern);
                continue;
            case AlternativeTrace::State::kNeverSearched:
                lines.push_back(u"never " + alternative.pattern);
                continue;
            case AlternativeTrace::State::kSearched:
                break;
        }
        std::u16string line = u"search " + alternative.pattern;
        if (!alternative.companion.empty()) {
            line += u" & " + alternative.companion;
        }
        if (alternative.names.empty()) {
            line += u" nothing " + Number(alternative.error);
        }
        lines.push_back(line);
        for (const NameTrace& name : alternative.names) {
            static const char16_t* const kVerdicts[] = {u"taken", u"replaced", u"differs", u"case",
                                                        u"companion"};
            std::u16string text = name.name + u" " + kVerdicts[static_cast<int>(name.verdict)];
            if (!name.detail.empty()) {
                text += u" " + name.detail;
            }
            lines.push_back(text);
        }
    }
    return lines;
}

class CheckTraceTest : public ::testing::Test {
protected:
    void AddEntry(std::u16string key, std::vector<std::u16string> files,
                  std::vector<std::u16string> devs = {}, bool active = true) {
        auto entry = std::make_unique<CVazezozeDataItem>();
        entry->active = active;
        entry->key = key;
        entry->name = u"Name of " + key;
        entry->prog = u"C:\\" + key + u".exe";
        entry->files = std::move(files);
        entry->devs = std::move(devs);
        config.entries.AddOrReplace(std::move(entry));
    }

    check::MatchTrace Run(const std::u16string& root = u"M:\\") {
        check::CTraceRecorder recorder(config);
        MatchFiles(config, root, candidates, files, recorder);
        return recorder.Trace();
    }

    platform::FakeRegistry registry;
    CVazezozeData config{registry};
    CVazezozeDataArray candidates;
    platform::FakeFileSearch files;
};

}  // namespace

TEST_F(CheckTraceTest, EveryAlternativeAndNameOfTheMatchersCases) {
    struct Case {
        const char* name;
        std::vector<std::u16string> filesOnMedium;  // long name, optional "|short name"
        std::u16string spec;
        std::vector<std::u16string> expected;
    };
    const Case cases[] = {
        {"extension matches", {u"x.abc"}, u"<1>*.abc", {u"search M:\\*.abc", u"x.abc taken"}},
        {"longer extension found through its short name",
         {u"x.abcd|X~1.ABC"},
         u"<1>*.abc",
         {u"search M:\\*.abc", u"x.abcd differs abc"}},
        {"extension in other letter case",
         {u"X.ABC"},
         u"<1>*.abc",
         {u"search M:\\*.abc", u"X.ABC case abc"}},
        {"wildcard after the first dot",
         {u"a.b.c"},
         u"<1>a.*",
         {u"search M:\\a.*", u"a.b.c differs *"}},
        {"last found wins",
         {u"one.abc", u"two.abc"},
         u"<1>*.abc",
         {u"search M:\\*.abc", u"one.abc replaced", u"two.abc taken"}},
        {"first alternative found stops the element",
         {u"a.x", u"b.y"},
         u"<1>a.x<|>b.y",
         {u"search M:\\a.x", u"a.x taken", u"abandoned b.y"}},
        {"later alternative searched when the first finds nothing",
         {u"b1.y", u"b2.y"},
         u"<1>a.x<|>b?.y",
         {u"search M:\\a.x nothing 2", u"search M:\\b?.y", u"b1.y replaced", u"b2.y taken"}},
        {"companion present",
         {u"data.abc", u"data.def"},
         u"<1>*.abc<&>*.def",
         {u"search M:\\*.abc & *.def", u"data.abc taken"}},
        {"companion missing",
         {u"data.abc", u"other.def"},
         u"<1>*.abc<&>*.def",
         {u"search M:\\*.abc & *.def", u"data.abc companion M:\\data.def"}},
        {"final alternative of one character",
         {u"x"},
         u"<1>a.x<|>x",
         {u"search M:\\a.x nothing 2", u"never x"}},
        {"leading separator belongs to the pattern",
         {u"b.y"},
         u"<1><|>b.y",
         {u"search M:\\<|>b.y nothing 2"}},
        {"switched-off element", {u"x.abc"}, u"<0>*.abc", {u"off"}},
        {"nothing on the medium", {}, u"<1>*.abc", {u"search M:\\*.abc nothing 2"}},
    };
    for (const Case& c : cases) {
        files = platform::FakeFileSearch();
        files.AddFolder(u"M:\\");
        for (const std::u16string& file : c.filesOnMedium) {
            const std::size_t bar = file.find(u'|');
            files.AddFile(u"M:\\" + file.substr(0, bar),
                          bar == std::u16string::npos ? u"" : file.substr(bar + 1));
        }
        config.entries.DeleteAll();
        AddEntry(u"A", {c.spec});
        const check::MatchTrace trace = Run();
        ASSERT_EQ(trace.entries.size(), 1u) << c.name;
        ASSERT_EQ(trace.entries[0].files.size(), 1u) << c.name;
        EXPECT_EQ(ElementLines(trace.entries[0].files[0]), c.expected) << c.name;
    }
}

TEST_F(CheckTraceTest, AFolderThatIsNotThereIsToldApart) {
    AddEntry(u"A", {u"<1>*.abc"});
    const check::MatchTrace trace = Run(u"Q:\\nowhere\\");
    EXPECT_EQ(ElementLines(trace.entries[0].files[0]),
              std::vector<std::u16string>{u"search Q:\\nowhere\\*.abc nothing 3"});
}

TEST_F(CheckTraceTest, PassedOverEntriesAndLaterElementsOfTheSameEntryShow) {
    files.AddFile(u"M:\\pic.jpg");
    files.AddFile(u"M:\\song.mp3");
    AddEntry(u"Off", {u"<1>*.jpg"}, {}, false);
    AddEntry(u"Viewer", {u"<1>*.jpg", u"<0>*.png", u"<1>*.mp3"});
    const check::MatchTrace trace = Run();
    ASSERT_EQ(trace.entries.size(), 2u);
    // The switched-off entry is in the trace with its elements, none of them searched.
    EXPECT_FALSE(trace.entries[0].active);
    ASSERT_EQ(trace.entries[0].files.size(), 1u);
    EXPECT_TRUE(trace.entries[0].files[0].on);
    EXPECT_TRUE(trace.entries[0].files[0].alternatives.empty());
    // The later element's name replaces the one taken by an earlier element.
    const check::EntryTrace& viewer = trace.entries[1];
    EXPECT_EQ(ElementLines(viewer.files[0]),
              (std::vector<std::u16string>{u"search M:\\*.jpg", u"pic.jpg replaced"}));
    EXPECT_EQ(ElementLines(viewer.files[1]), std::vector<std::u16string>{u"off"});
    EXPECT_EQ(ElementLines(viewer.files[2]),
              (std::vector<std::u16string>{u"search M:\\*.mp3", u"song.mp3 taken"}));
    ASSERT_EQ(candidates.GetCount(), 1);
    EXPECT_EQ(candidates.GetAt(0).files.front(), u"song.mp3");
}
