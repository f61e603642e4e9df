// What only the in-memory file search can show: patterns no file system would be asked for, short
// names, drive roots and removed media. The wildcard rules themselves are the contract's.
#include "platform/fake/file_search_fake.h"

#include <gtest/gtest.h>

using platform::FakeFileSearch;

namespace {

// A launcher entry may hold any pattern. Tried split by split, forty stars before a letter the
// name lacks would not finish in a lifetime; the answer must come at once.
TEST(FakeFileSearch, PatternsOfManyStarsAreDecidedWithoutTryingEverySplit) {
    std::u16string stars;
    for (int i = 0; i < 40; ++i) {
        stars += u"*a";
    }
    const std::u16string name(80, u'a');
    EXPECT_FALSE(FakeFileSearch::Matches(stars + u"b", name));
    EXPECT_TRUE(FakeFileSearch::Matches(stars, name));
    EXPECT_FALSE(FakeFileSearch::Matches(stars + u"*.x", name + u".y"));
    EXPECT_TRUE(FakeFileSearch::Matches(stars + u"*.y", name + u".y"));
}

TEST(FakeFileSearch, ShortNamesDriveRootsAndRemovedMedia) {
    FakeFileSearch search;
    search.AddFile(u"M:\\x.abcd", u"X~1.ABC");
    search.AddFile(u"M:\\sub\\y.abc");
    platform::Status error = platform::kSuccess;
    auto find = search.Find(u"M:\\*.abc", &error);
    ASSERT_NE(find, nullptr);
    platform::FoundFile found;
    ASSERT_TRUE(find->Next(&found));
    EXPECT_EQ(found.name, u"x.abcd") << "found through its short name, named by its long one";
    EXPECT_EQ(found.shortName, u"X~1.ABC");
    EXPECT_FALSE(find->Next(&found));
    EXPECT_EQ(search.OpenSearches(), 1);
    find.reset();
    EXPECT_EQ(search.OpenSearches(), 0);

    EXPECT_FALSE(search.Exists(u"M:\\.")) << "a drive root has no dot entries";
    EXPECT_TRUE(search.Exists(u"m:\\SUB\\*.abc"));

    search.RemoveTree(u"M:");
    EXPECT_EQ(search.Find(u"M:\\*", &error), nullptr);
    EXPECT_EQ(error, platform::kPathNotFound);
    EXPECT_EQ(search.patterns.size(), 4u);

    search.AddFile(u"N:\\a.abc");
    search.failure = platform::kNotReady;
    EXPECT_EQ(search.Find(u"N:\\*", &error), nullptr);
    EXPECT_EQ(error, platform::kNotReady);
}

}  // namespace
