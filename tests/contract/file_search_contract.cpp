#include "contract/file_search_contract.h"

#include <algorithm>
#include <vector>

#include "support/text.h"

using namespace platform;

namespace {

// The names a pattern finds below the scratch folder, sorted (the order is the file system's),
// without "." and "..".
std::vector<std::u16string> Names(FileSearchRig& rig, std::u16string_view pattern,
                                  Status* error = nullptr) {
    std::vector<std::u16string> names;
    Status status = 0xDEADBEEF;
    auto find = rig.Search().Find(rig.Root() + std::u16string(pattern), &status);
    if (error != nullptr) {
        *error = status;
    }
    if (find == nullptr) {
        return names;
    }
    FoundFile found;
    while (find->Next(&found)) {
        if (found.name != u"." && found.name != u"..") {
            names.push_back(found.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

using Names_ = std::vector<std::u16string>;

// Whether a search for the pattern in the scratch folder finds the name, dot entries included.
bool Finds(FileSearchRig& rig, std::u16string_view pattern, std::u16string_view name) {
    Status status = 0xDEADBEEF;
    auto find = rig.Search().Find(rig.Root() + std::u16string(pattern), &status);
    FoundFile found;
    while (find != nullptr && find->Next(&found)) {
        if (found.name == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The wildcard rules that launcher entries rely on, one name against one pattern each.
TEST_P(FileSearchContract, APatternFindsTheNamesThatTheSystemMatches) {
    struct Case {
        const char16_t* pattern;
        const char16_t* name;
        bool found;
        // Found (or not) only through the short 8.3 name that a file system may make for the
        // name (Windows where short names are on, Wine always, the fake never): asserted where
        // no short names are made.
        bool viaShortName = false;
        // Where Wine's rules differ from Windows ("?" matches any one character, the dot
        // included, and must match one; "*." is "*"), the fake follows Windows.
        bool wineDiffers = false;
    };
    const Case cases[] = {
        {u"*.abc", u"x.abc", true},
        {u"*.abc", u"X.ABC", true},
        {u"*.abc", u"x.abcd", false, true},
        {u"*.abc", u"x.y.abc", true},
        {u"*.abc", u"abc", false},
        {u"*.*", u"README", true},
        {u"*.*", u"a.b.c", true},
        {u"*.", u"README", true},
        {u"*.", u"x.abc", false, false, true},
        {u"PIC?????.JPG", u"PIC1.JPG", true, false, true},
        {u"PIC?????.JPG", u"PIC123456.JPG", false, true},
        {u"a?c", u"abc", true},
        {u"a?c", u"a.c", false, false, true},
        {u"ab?", u"ab", true, false, true},
        {u"data.abc", u"data.abc", true},
        {u"data.abc", u"data.abcx", false},
        {u"*", u"..", true},
        {u"\u00fc*", u"\u00dcbersicht.abc", true},
        {u"\u0434*", u"\u0414\u0430\u0442\u0430.abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern) + " / " + Narrow(c.name));
        // A folder of its own for each name: two names that differ only in letter case cannot
        // share one.
        std::unique_ptr<FileSearchRig> folder = GetParam().make();
        const std::u16string_view name(c.name);
        if (name != u"..") {
            folder->AddFile(name);
        }
        const bool found = Finds(*folder, c.pattern, name);
        if ((c.viaShortName && folder->MayMakeShortNames()) ||
            (c.wineDiffers && folder->IsWine() && found != c.found)) {
            continue;
        }
        EXPECT_EQ(found, c.found);
    }
}

TEST_P(FileSearchContract, AMissingFolderIsPathNotFoundAndNoMatchIsFileNotFound) {
    rig->AddFile(u"data.abc");
    Status error = kSuccess;
    EXPECT_EQ(Search().Find(rig->Root() + u"missing\\*.abc", &error), nullptr);
    EXPECT_EQ(error, kPathNotFound);
    error = kSuccess;
    EXPECT_EQ(Search().Find(rig->Root() + u"*.xyz", &error), nullptr);
    EXPECT_EQ(error, kFileNotFound);
    EXPECT_FALSE(Search().Exists(rig->Root() + u"*.xyz"));
    EXPECT_TRUE(Search().Exists(rig->Root() + u"data.abc"));
}

TEST_P(FileSearchContract, EnumerationEndsAndLeavesTheLastEntryAlone) {
    rig->AddFile(u"only.abc");
    Status error = 0xDEADBEEF;
    auto find = Search().Find(rig->Root() + u"*.abc", &error);
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(error, kSuccess);
    FoundFile found;
    ASSERT_TRUE(find->Next(&found));
    EXPECT_EQ(found.name, u"only.abc");
    EXPECT_EQ(found.attributes & fileattr::kDirectory, 0u);
    found.name = u"sentinel";
    EXPECT_FALSE(find->Next(&found));
    EXPECT_EQ(found.name, u"sentinel");
    EXPECT_FALSE(find->Next(&found));
}

TEST_P(FileSearchContract, LetterCaseDoesNotCountAndTheLongNameComesBackAsStored) {
    rig->AddFile(u"Data.ABC");
    rig->AddFile(u"\u00dcbersicht.abc");  // Ü
    EXPECT_EQ(Names(*rig, u"*.abc"), (Names_{u"Data.ABC", u"\u00dcbersicht.abc"}));
    EXPECT_EQ(Names(*rig, u"DATA.abc"), (Names_{u"Data.ABC"}));
    EXPECT_EQ(Names(*rig, u"\u00fc*"), (Names_{u"\u00dcbersicht.abc"}));  // ü
}

TEST_P(FileSearchContract, StarAndQuestionMark) {
    for (const char16_t* name : {u"a1.txt", u"a22.txt", u"b1.txt", u"a1.txt.bak"}) {
        rig->AddFile(name);
    }
    struct Case {
        const char16_t* pattern;
        Names_ expected;
    };
    const Case cases[] = {
        {u"a?.txt", {u"a1.txt"}},
        {u"a*.txt", {u"a1.txt", u"a22.txt"}},
        {u"?1.txt", {u"a1.txt", u"b1.txt"}},
        {u"*1*", {u"a1.txt", u"a1.txt.bak", u"b1.txt"}},
        {u"*.bak", {u"a1.txt.bak"}},
        {u"a1.txt", {u"a1.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        EXPECT_EQ(Names(*rig, c.pattern), c.expected);
    }
}

TEST_P(FileSearchContract, StarDotStarAlsoMatchesNamesWithoutADot) {
    rig->AddFile(u"README");
    rig->AddFile(u"x.abc");
    EXPECT_EQ(Names(*rig, u"*.*"), (Names_{u"README", u"x.abc"}));
    EXPECT_EQ(Names(*rig, u"*"), (Names_{u"README", u"x.abc"}));
}

TEST_P(FileSearchContract, QuestionMarksBeforeADotMayMatchNothing) {
    rig->AddFile(u"PIC1.JPG");
    rig->AddFile(u"PIC12345.JPG");
    std::vector<std::u16string> found = Names(*rig, u"PIC?????.JPG");
    if (rig->IsWine() && found.size() == 1) {
        // Wine matches each "?" with exactly one character; Windows lets the question marks
        // before a dot match fewer.
        GTEST_SKIP() << "Wine: '?' before a dot does not match nothing";
    }
    EXPECT_EQ(found, (Names_{u"PIC1.JPG", u"PIC12345.JPG"}));
}

TEST_P(FileSearchContract, FoldersHiddenAndSystemEntriesAreFound) {
    rig->AddFolder(u"folder.abc");
    rig->AddFile(u"hidden.abc", {}, fileattr::kHidden);
    rig->AddFile(u"system.abc", {}, fileattr::kSystem);
    EXPECT_EQ(Names(*rig, u"*.abc"), (Names_{u"folder.abc", u"hidden.abc", u"system.abc"}));
    Status error = kSuccess;
    auto find = Search().Find(rig->Root() + u"folder.abc", &error);
    ASSERT_NE(find, nullptr);
    FoundFile found;
    ASSERT_TRUE(find->Next(&found));
    EXPECT_NE(found.attributes & fileattr::kDirectory, 0u);
}

TEST_P(FileSearchContract, AFolderThatIsNoDriveRootHoldsDotAndDotDot) {
    rig->AddFile(u"x.abc");
    Status error = kSuccess;
    auto find = Search().Find(rig->Root() + u"*", &error);
    ASSERT_NE(find, nullptr);
    std::vector<std::u16string> dots;
    FoundFile found;
    while (find->Next(&found)) {
        if (found.name == u"." || found.name == u"..") {
            dots.push_back(found.name);
            EXPECT_NE(found.attributes & fileattr::kDirectory, 0u);
        }
    }
    std::sort(dots.begin(), dots.end());
    EXPECT_EQ(dots, (Names_{u".", u".."}));
}

// "*.abc" names x.abcd through its short name X~1.ABC on a file system that keeps short names;
// the matcher's own extension test then rejects it.
TEST_P(FileSearchContract, APatternAlsoMatchesTheShortName) {
    rig->AddFile(u"longer name.abcd", u"LONGER~1.ABC");
    Status error = kSuccess;
    auto exact = Search().Find(rig->Root() + u"longer name.abcd", &error);
    ASSERT_NE(exact, nullptr);
    FoundFile found;
    ASSERT_TRUE(exact->Next(&found));
    if (found.shortName.empty()) {
        // Windows gives short names on FAT and where 8.3 names are switched on; a Unix file system
        // under Wine has none.
        GTEST_SKIP() << "this file system keeps no short names";
    }
    EXPECT_TRUE(found.shortName.ends_with(u".ABC")) << Narrow(found.shortName);
    EXPECT_EQ(Names(*rig, u"*.abc"), (Names_{u"longer name.abcd"}));
    EXPECT_EQ(Names(*rig, found.shortName), (Names_{u"longer name.abcd"}));
}
