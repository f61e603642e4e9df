// The check tool's trace of the matcher beyond one element: a folder that is not there, entries
// passed over, later elements of one entry. What the trace tells about each file specification
// is a column of the matcher's own table (matcher_test.cpp).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/TraceRecorder.h"
#include "config/VazezozeData.h"
#include "launch/Matcher.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/element_trace.h"
#include "support/text.h"

namespace {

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
