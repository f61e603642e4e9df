/*
 * Tests the entry type, which holds texts and two lists of flagged strings, and the array that
 * owns such entries under unique keys. An element of either list carries its on/off flag as the
 * character at index 1, which the flag methods read and rewrite in place. The array takes entries
 * by ownership or by copy, and an entry whose key is already there overwrites the one in place, so
 * order and addresses stay the same. Bad indices and null entries are answered with
 * CInvalidArgException.
 */
#include <gtest/gtest.h>

#include "config/InvalidArgException.h"
#include "config/VazezozeDataArray.h"
#include "support/text.h"

namespace {

// The defaults give a name and a program, without which AddCopy would not take the entry.
CVazezozeDataItem Entry(std::u16string key, std::u16string name = u"Name",
                        std::u16string prog = u"prog.exe") {
    CVazezozeDataItem item;
    item.active = true;
    item.key = std::move(key);
    item.name = std::move(name);
    item.prog = std::move(prog);
    item.files = {u"<1>*.JPG"};
    item.devs = {u"<0>298"};
    item.deviceText = u"Camera";
    return item;
}

// Returns the keys in array order, so one comparison covers both content and position.
std::vector<std::u16string> Keys(const CVazezozeDataArray& array) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < array.GetCount(); ++i) {
        keys.push_back(array.GetAt(i).key);
    }
    return keys;
}

TEST(VazezozeDataItem, CopyFromTakesTheTextsAndEitherTheListsOrNone) {
    CVazezozeDataItem source = Entry(u"PicView32");
    // The target is active and has two files, so a flag that was not copied, or a list that was
    // added to instead of replaced, would show.
    source.active = false;
    for (bool emptyLists : {false, true}) {
        SCOPED_TRACE(emptyLists);
        CVazezozeDataItem copy = Entry(u"Other", u"other", u"other.exe");
        copy.active = true;
        copy.files = {u"<1>a", u"<1>b"};
        copy.CopyFrom(source, emptyLists);
        EXPECT_FALSE(copy.active);
        EXPECT_EQ(copy.key, u"PicView32");
        EXPECT_EQ(copy.name, u"Name");
        EXPECT_EQ(copy.prog, u"prog.exe");
        EXPECT_EQ(copy.deviceText, u"Camera");
        EXPECT_EQ(copy.files, emptyLists ? std::vector<std::u16string>{} : source.files);
        EXPECT_EQ(copy.devs, emptyLists ? std::vector<std::u16string>{} : source.devs);
    }
    CVazezozeDataItem self = Entry(u"Self");
    // Copying an entry onto itself must not clear its lists before they are read.
    self.CopyFrom(self, false);
    EXPECT_EQ(self.files, std::vector<std::u16string>{u"<1>*.JPG"});
}

struct FlagCase {
    const char16_t* element;
    // Reading and writing have different limits: u"x" can be read and counts as off, but has no
    // character at index 1 to rewrite, so switching it throws. The empty element throws for both.
    int isOn;            // 1 on, 0 off, -1 throws
    const char16_t* on;  // after switching on; null when switching throws
    const char16_t* off;
};

class FlagOperations : public ::testing::TestWithParam<FlagCase> {};

TEST_P(FlagOperations, ReadAndRewriteTheCharacterAtIndexOne) {
    const FlagCase& c = GetParam();
    // The same rules for both lists; a second element checks that only element 1 is touched.
    for (bool devices : {false, true}) {
        SCOPED_TRACE(devices ? "devs" : "files");
        CVazezozeDataItem item;
        auto& list = devices ? item.devs : item.files;
        // A reference to the list inside the item, so the comparisons below see what the setters
        // wrote.
        list = {u"<1>first", c.element};
        auto isOn = [&] { return devices ? item.IsDevOn(1) : item.IsFileOn(1); };
        auto setOn = [&](bool on) { devices ? item.SetDevOn(1, on) : item.SetFileOn(1, on); };
        if (c.isOn < 0) {
            EXPECT_THROW(isOn(), CInvalidArgException);
        } else {
            EXPECT_EQ(isOn(), c.isOn == 1);
        }
        if (!c.on) {
            EXPECT_THROW(setOn(true), CInvalidArgException);
            EXPECT_THROW(setOn(false), CInvalidArgException);
            // A refused switch must leave the element as it was.
            EXPECT_EQ(list[1], c.element);
            continue;
        }
        // Off comes before on, so the second step starts from the result of the first: ab becomes
        // a0 and then a1.
        setOn(false);
        EXPECT_EQ(list[1], c.off);
        EXPECT_FALSE(isOn());
        setOn(true);
        EXPECT_EQ(list[1], c.on);
        EXPECT_TRUE(isOn());
        EXPECT_EQ(list[0], u"<1>first");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elements, FlagOperations,
    ::testing::Values(FlagCase{u"<1>298", 1, u"<1>298", u"<0>298"},
                      FlagCase{u"<0>298", 0, u"<1>298", u"<0>298"},
                      FlagCase{u"<1>", 1, u"<1>", u"<0>"}, FlagCase{u"<1", 1, u"<1", u"<0"},
                      FlagCase{u"ab", 0, u"a1", u"a0"},  // no prefix: index 1 all the same
                      FlagCase{u"x", 0, nullptr, nullptr}, FlagCase{u"", -1, nullptr, nullptr}));

TEST(VazezozeDataItem, FlagOperationsCheckTheIndex) {
    CVazezozeDataItem item;
    item.files = {u"<1>a"};
    item.devs = {u"<1>1", u"<1>2"};
    for (int bad : {-1, 2, 1000}) {
        SCOPED_TRACE(bad);
        if (bad != 2) {
            EXPECT_THROW(item.IsDevOn(bad), CInvalidArgException);
            EXPECT_THROW(item.SetDevOn(bad, false), CInvalidArgException);
        }
        EXPECT_THROW(item.IsFileOn(bad), CInvalidArgException);
        // Expecting the standard type here shows that callers can also catch the exception as
        // std::invalid_argument.
        EXPECT_THROW(item.SetFileOn(bad, false), std::invalid_argument);
    }
    // On an empty list even index 0 is out of range.
    EXPECT_THROW(CVazezozeDataItem().IsFileOn(0), CInvalidArgException);
    EXPECT_EQ(item.files[0], u"<1>a");
}

TEST(VazezozeDataArray, AddOrReplaceMergesByExactKeyInPlace) {
    CVazezozeDataArray array;
    array.AddOrReplace(std::make_unique<CVazezozeDataItem>(Entry(u"A")));
    array.AddOrReplace(std::make_unique<CVazezozeDataItem>(Entry(u"B")));
    array.AddOrReplace(std::make_unique<CVazezozeDataItem>(Entry(u"a")));  // another key
    // Remembers the address of entry B to show later that references to it survive the
    // replacement.
    const CVazezozeDataItem* kept = &array.GetAt(1);

    auto later = std::make_unique<CVazezozeDataItem>(Entry(u"B", u"New name", u"new.exe"));
    later->active = false;
    later->files = {u"<0>x", u"<1>y"};
    // Empty values replace the present ones as well; the old devices and text are not kept to fill
    // the gap.
    later->devs.clear();
    later->deviceText.clear();
    array.AddOrReplace(std::move(later));

    EXPECT_EQ(Keys(array), (std::vector<std::u16string>{u"A", u"B", u"a"}));
    EXPECT_EQ(&array.GetAt(1), kept) << "the present entry is overwritten, not swapped";
    const CVazezozeDataItem& b = array.GetAt(1);
    EXPECT_FALSE(b.active);
    EXPECT_EQ(b.name, u"New name");
    EXPECT_EQ(b.prog, u"new.exe");
    EXPECT_EQ(b.files, (std::vector<std::u16string>{u"<0>x", u"<1>y"}));
    EXPECT_TRUE(b.devs.empty());
    EXPECT_TRUE(b.deviceText.empty());
    // Null is refused before anything is added, so the count stays at 3.
    EXPECT_THROW(array.AddOrReplace(nullptr), CInvalidArgException);
    EXPECT_EQ(array.GetCount(), 3);
}

TEST(VazezozeDataArray, AddCopyRefusesEntriesWithoutNameOrProgAndLeavesTheCallersItem) {
    CVazezozeDataArray array;
    // An entry with an empty name or program is dropped silently: no exception, just no new entry.
    array.AddCopy(Entry(u"K", u"", u"prog.exe"));
    array.AddCopy(Entry(u"K", u"Name", u""));
    EXPECT_EQ(array.GetCount(), 0);

    // The match step's use: one probe, filled, added, emptied and filled again.
    CVazezozeDataItem probe = Entry(u"K");
    probe.files = {u"PIC00001.JPG"};
    array.AddCopy(probe);
    probe.files = {u"PIC00002.JPG"};
    array.AddCopy(probe);
    // The stored entry must keep PIC00002.JPG although the probe is emptied, so the array cannot
    // share the probe's lists. The second AddCopy replaced the first because both have the key K.
    probe.files.clear();
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetAt(0).files, std::vector<std::u16string>{u"PIC00002.JPG"});
    EXPECT_NE(&array.GetAt(0), &probe);

    // The argument refers to an entry inside the array, so its content has to survive while that
    // same entry is being overwritten.
    array.AddCopy(array.GetAt(0));  // a copy of its own entry replaces that entry with itself
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetAt(0).files, std::vector<std::u16string>{u"PIC00002.JPG"});
}

TEST(VazezozeDataArray, DeleteAtClosesTheGapAndBadIndicesThrow) {
    CVazezozeDataArray array;
    for (const char16_t* key : {u"first", u"second", u"third"}) {
        array.AddCopy(Entry(key));
    }
    array.DeleteAt(0);
    EXPECT_EQ(Keys(array), (std::vector<std::u16string>{u"second", u"third"}));
    // Two entries are left, so 2 is the first index past the end; -1 and the very large value
    // cover both far sides.
    for (int bad : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(array.GetAt(bad), CInvalidArgException);
        // as_const selects the const overload, which has to check the index just the same.
        EXPECT_THROW(std::as_const(array).GetAt(bad), CInvalidArgException);
        EXPECT_THROW(array.DeleteAt(bad), CInvalidArgException);
    }
    EXPECT_EQ(array.GetCount(), 2);
    array.DeleteAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_THROW(array.GetAt(0), CInvalidArgException);
    EXPECT_THROW(array.DeleteAt(0), CInvalidArgException);
    // An emptied array can be filled again.
    array.AddCopy(Entry(u"again"));
    EXPECT_EQ(Keys(array), std::vector<std::u16string>{u"again"});
}

}  // namespace
