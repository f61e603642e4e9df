/*
 * Checks text shortening and the owner-drawn list control without a real window. A fake list view
 * holds the columns, rows and states that the control reads and changes, and a fake canvas records
 * the fills, texts and focus rectangles it draws. Drawing also has a side effect that later calls
 * depend on: a selected row is remembered when it is drawn, and GetSelectedRow answers from that
 * memory after comparing it with the row's present state. The expected pixels follow from
 * six-pixel characters and 17-pixel rows.
 */
#include <gtest/gtest.h>

#include "platform/fake/list_view_fake.h"
#include "platform/fake/row_canvas_fake.h"
#include "support/text.h"
#include "ui/SmartListCtrl.h"

using platform::FakeListView;
using platform::FakeRowCanvas;
using platform::FakeTextWidth;
using platform::Rect;
namespace lvis = platform::lvis;
namespace syscolor = platform::syscolor;

// --- ShortenToFit: every character 6 pixels wide, "..." 18. ---

TEST(ShortenToFit, LeavesTextsThatFitIncludingTheExactFit) {
    FakeTextWidth measure(6);
    // The margin of 4 alone exceeds the width 0, yet an empty text stays empty and gets no
    // ellipsis.
    EXPECT_EQ(ShortenToFit(u"", 0, 4, measure), u"");
    EXPECT_EQ(ShortenToFit(u"abcd", 28, 4, measure), u"abcd");  // 24 + 4 == 28
    EXPECT_EQ(ShortenToFit(u"a&b", 100, 12, measure), u"a&b");
}

// A text that does not fit keeps n characters, the largest n with 6n + 18 + margin no greater than
// the width, but at least one.
TEST(ShortenToFit, CutsToTheLongestPrefixThatFitsWithTheEllipsis) {
    struct Case {
        const char16_t* text;
        int width;
        int margin;
        const char16_t* expected;
    };
    // At width 45, four characters would need 24 + 18 + 4 = 46, so three stay. In the last three
    // rows not even one character fits with the ellipsis, and the minimum of one decides, so the
    // result is wider than the space.
    const Case cases[] = {
        {u"abcde", 29, 4, u"a..."},        // one character short of fitting: 6 + 18 + 4 = 28
        {u"abcdefgh", 46, 4, u"abcd..."},  // 24 + 18 + 4 = 46 exactly
        {u"abcdefgh", 45, 4, u"abc..."},
        {u"abcdefgh", 10, 12, u"a..."},  // nothing fits: one character stays
        {u"ab", 1, 0, u"a..."},
        {u"x", 1, 0, u"x..."},  // a single character is kept as it is
    };
    for (const Case& c : cases) {
        FakeTextWidth measure(6);
        EXPECT_EQ(ShortenToFit(c.text, c.width, c.margin, measure), c.expected)
            << Narrow(c.text) << " in " << c.width;
    }
}

TEST(ShortenToFit, KeepsAtMost255CharactersOfALongText) {
    // One pixel per character: 300 exceeds 299, and by width alone 296 characters plus three dots
    // would fit. The limit of 255 is what cuts here.
    FakeTextWidth measure(1);
    const std::u16string text(300, u'w');
    const std::u16string shortened = ShortenToFit(text, 299, 0, measure);
    EXPECT_EQ(shortened, std::u16string(255, u'w') + u"...");
}

TEST(ShortenToFit, NeverSplitsASurrogatePair) {
    FakeTextWidth measure(6);
    // The pair takes two char16_t units, so it counts as two characters when measured and must be
    // kept or dropped as a whole.
    const std::u16string text = u"ab\U0001F600cdef";  // a b <pair> c d e f
    // Room for three units and the ellipsis: "ab" plus the high half would fit, but would split.
    EXPECT_EQ(ShortenToFit(text, 3 * 6 + 18, 0, measure), u"ab...");
    // The minimum of one character means the whole pair here, two units, although the width of 1
    // has no room for it.
    EXPECT_EQ(ShortenToFit(u"\U0001F600xyz", 1, 0, measure), u"\U0001F600...");
}

// --- Columns and rows ---

TEST(SmartListCtrl, SetColumnsReplacesTheColumnsLeftAligned) {
    FakeListView view;
    // Three old columns with different formats against two new ones show that the surplus column
    // goes and that no old format is carried over.
    view.columns = {{u"old", 10, 2}, {u"older", 20, 1}, {u"oldest", 30, 0}};
    CSmartListCtrl list(view);
    ASSERT_TRUE(list.SetColumns({u"Name", u"Datei"}, {200, 400}));
    ASSERT_EQ(view.columns.size(), 2u);
    EXPECT_EQ(view.columns[0].title, u"Name");
    EXPECT_EQ(view.columns[0].width, 200);
    EXPECT_EQ(view.columns[1].title, u"Datei");
    EXPECT_EQ(view.columns[1].width, 400);
    EXPECT_EQ(view.columns[1].format, platform::kColumnFormatLeft);
}

TEST(SmartListCtrl, SetColumnsFailsOnMismatchedListsAndRefusedInsertions) {
    FakeListView view;
    view.columns = {{u"old", 10, 0}};
    CSmartListCtrl list(view);
    // The lengths differ, so nothing is inserted, but the old columns are already removed: a false
    // result does not mean an unchanged list.
    EXPECT_FALSE(list.SetColumns({u"a", u"b"}, {100}));
    EXPECT_TRUE(view.columns.empty());

    view.failInsertColumnAt = 1;
    // The column at index 1 is refused. The one before it stays without being rolled back, and "c"
    // is not tried.
    EXPECT_FALSE(list.SetColumns({u"a", u"b", u"c"}, {1, 2, 3}));
    ASSERT_EQ(view.columns.size(), 1u);  // stops at the refusal
    EXPECT_EQ(view.columns[0].title, u"a");
}

TEST(SmartListCtrl, AddRowAppendsTextsAndRowValueWithoutSelecting) {
    FakeListView view;
    view.columns = {{u"a", 10, 0}, {u"b", 10, 0}};
    CSmartListCtrl list(view);
    // A row without texts is refused before anything is inserted, so the item count stays 0.
    EXPECT_FALSE(list.AddRow({}, 7));
    EXPECT_EQ(view.GetItemCount(), 0);

    ASSERT_TRUE(list.AddRow({u"Viewer", u"data.abc"}, 0));
    ASSERT_TRUE(list.AddRow({u"Editor", u"x.y"}, 1));
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(view.GetItemText(1, 0, 260), u"Editor");
    EXPECT_EQ(view.GetItemText(1, 1, 260), u"x.y");
    EXPECT_EQ(view.rows[1].data, 1u);
    // No selected or focused bit: a caller that wants a selection has to ask for it after adding
    // the rows.
    EXPECT_EQ(view.rows[1].state, 0u);

    view.refuseInsertItem = true;
    EXPECT_FALSE(list.AddRow({u"More"}, 2));
}

TEST(SmartListCtrl, SelectFirstRowMakesRowZeroTheOnlySelectedAndFocusedRow) {
    FakeListView view;
    // Without the single-selection style the view would not clear other rows by itself, so the
    // control has to do it.
    view.style &= ~platform::lvs::kSingleSel;  // several rows may be selected before
    view.columns = {{u"a", 10, 0}};
    CSmartListCtrl list(view);
    for (int i = 0; i < 3; ++i) {
        list.AddRow({u"r"}, i);
    }
    // The focus starts on row 1 and the selection on rows 1 and 2, so both bits have to be moved.
    view.rows[1].state = lvis::kSelected | lvis::kFocused;
    view.rows[2].state = lvis::kSelected;
    list.SelectFirstRow();
    EXPECT_EQ(view.rows[0].state, lvis::kSelected | lvis::kFocused);
    EXPECT_EQ(view.rows[1].state, 0u);
    EXPECT_EQ(view.rows[2].state, 0u);
    EXPECT_EQ(view.ensuredVisible, std::vector<int>{0});
    EXPECT_EQ(list.GetSelectedRow(), 0);
}

// SelectFirstRow remembers row 0 even when there is none. GetSelectedRow then finds no such
// selected row, answers -1 and clears the memory, which is why the two LastSelectedRow checks
// around it differ.
TEST(SmartListCtrl, SelectFirstRowOnAnEmptyListIsForgottenAtTheNextQuestion) {
    FakeListView view;
    CSmartListCtrl list(view);
    list.SelectFirstRow();
    EXPECT_EQ(list.LastSelectedRow(), 0);
    EXPECT_EQ(list.GetSelectedRow(), -1);
    EXPECT_EQ(list.LastSelectedRow(), -1);
}

// --- Drawing ---

class SmartListDrawing : public ::testing::Test {
protected:
    // Column edges lie at 0, 100, 160 and 190, and the label indent moves the start of the first
    // column to 5. The last row gets two texts for three columns.
    SmartListDrawing() : list(view) {
        view.columns = {{u"Name", 100, 0}, {u"Datei", 60, 0}, {u"Mehr", 30, 0}};
        view.labelIndent = 5;
        list.AddRow({u"Viewer", u"data.abc", u"z"}, 0);
        list.AddRow({u"Editor", u"", u"q"}, 1);
        list.AddRow({u"Player", u"song.mp3"}, 2);
    }

    // Must stay above the list, which is constructed with a reference to it.
    FakeListView view;
    CSmartListCtrl list;
    FakeRowCanvas canvas;
};

TEST_F(SmartListDrawing, AnUnselectedRowIsDrawnOnTheWindowColourColumnByColumn) {
    list.DrawItem(0, canvas);
    // From the indent to the right edge of the last column, one row high. The background is filled
    // once for the whole row and not per column.
    const Rect background{5, 0, 190, 17};
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].rect, background);
    EXPECT_EQ(canvas.fills[0].colorIndex, syscolor::kWindow);

    // The no-prefix flag makes DrawText print an ampersand as it is instead of underlining the
    // next character.
    constexpr std::uint32_t format = platform::dt::kLeft | platform::dt::kSingleLine |
                                     platform::dt::kVCenter | platform::dt::kNoPrefix |
                                     platform::dt::kNoClip;
    ASSERT_EQ(canvas.texts.size(), 3u);
    EXPECT_EQ(canvas.texts[0].text, u"Viewer");
    EXPECT_EQ(canvas.texts[0].rect, (Rect{7, 0, 98, 17}));  // label narrowed by 2 each side
    EXPECT_EQ(canvas.texts[0].format, format);
    EXPECT_EQ(canvas.texts[0].textColor, FakeRowCanvas::ColorOf(syscolor::kWindowText));
    EXPECT_EQ(canvas.texts[1].text, u"data.abc");              // 48 + 12 == 60 fits exactly
    EXPECT_EQ(canvas.texts[1].rect, (Rect{106, 0, 154, 17}));  // 100..160 narrowed by 6
    EXPECT_EQ(canvas.texts[2].rect, (Rect{166, 0, 184, 17}));
    EXPECT_TRUE(canvas.focusRects.empty());
    // Colours are given back; the background colour was never changed.
    EXPECT_EQ(canvas.textColor, 0x00000001u);
    EXPECT_EQ(canvas.bkColor, 0x00000002u);
    // Drawing an unselected row does not make it the remembered one.
    EXPECT_EQ(list.LastSelectedRow(), -1);
}

TEST_F(SmartListDrawing, EmptyColumnTextsAreSkippedButTheirSpaceIsKept) {
    list.DrawItem(1, canvas);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[1].text, u"q");
    // The third text keeps its place at 160 + 6 to 190 - 6 although the second column drew
    // nothing; row 1 starts at 17.
    EXPECT_EQ(canvas.texts[1].rect, (Rect{166, 17, 184, 34}));
}

TEST_F(SmartListDrawing, SelectedRowWithFocusIsHighlightedAndRemembered) {
    view.focus = true;
    view.rows[2].state = lvis::kSelected | lvis::kFocused;
    list.DrawItem(2, canvas);
    EXPECT_EQ(list.LastSelectedRow(), 2);
    ASSERT_EQ(canvas.fills.size(), 1u);
    EXPECT_EQ(canvas.fills[0].colorIndex, syscolor::kHighlight);
    ASSERT_FALSE(canvas.texts.empty());
    EXPECT_EQ(canvas.texts[0].textColor, FakeRowCanvas::ColorOf(syscolor::kHighlightText));
    EXPECT_EQ(canvas.texts[0].bkColor, FakeRowCanvas::ColorOf(syscolor::kHighlight));
    // The same rectangle as the background, now for row 2: 2 * 17 = 34 to 51.
    EXPECT_EQ(canvas.focusRects, std::vector<Rect>{(Rect{5, 34, 190, 51})});
    EXPECT_EQ(canvas.textColor, 0x00000001u);
    EXPECT_EQ(canvas.bkColor, 0x00000002u);
    EXPECT_EQ(list.GetSelectedRow(), 2);

    view.rows[2].state = 0;  // the user took the selection away
    // This call compares the memory with the view, finds the row unselected and forgets it. That
    // is why setting the bit again below is not enough.
    EXPECT_EQ(list.GetSelectedRow(), -1);
    view.rows[2].state = lvis::kSelected;
    EXPECT_EQ(list.GetSelectedRow(), -1);  // forgotten until it is drawn again
}

TEST_F(SmartListDrawing, HighlightDependsOnFocusOrShowSelAlwaysAndEnabledState) {
    struct Case {
        bool focus;
        bool showSelAlways;
        bool enabled;
        int fill;
        int textColor;
    };
    // An enabled list highlights a selected row if it has the focus or the show-always style, and
    // otherwise draws it like any other row. A disabled list fills with the inactive border colour
    // in both cases, and the focus then decides just the text colour.
    const Case cases[] = {
        {true, false, true, syscolor::kHighlight, syscolor::kHighlightText},
        {false, true, true, syscolor::kHighlight, syscolor::kHighlightText},
        {false, false, true, syscolor::kWindow, syscolor::kWindowText},
        {true, false, false, syscolor::kInactiveBorder, syscolor::kHighlightText},
        {false, false, false, syscolor::kInactiveBorder, syscolor::kWindowText},
    };
    for (const Case& c : cases) {
        // The canvas collects what is drawn, so a fresh one per case keeps the fill count at one.
        FakeRowCanvas each;
        view.focus = c.focus;
        view.enabled = c.enabled;
        view.style = c.showSelAlways ? platform::lvs::kShowSelAlways : 0;
        view.rows[0].state = lvis::kSelected;
        list.DrawItem(0, each);
        ASSERT_EQ(each.fills.size(), 1u);
        EXPECT_EQ(each.fills[0].colorIndex, c.fill) << c.focus << c.showSelAlways << c.enabled;
        EXPECT_EQ(each.texts[0].textColor, FakeRowCanvas::ColorOf(c.textColor));
        EXPECT_EQ(list.LastSelectedRow(), 0);  // selected, drawn, remembered, highlighted or not
    }
}

TEST_F(SmartListDrawing, FocusRectangleNeedsTheFocusedStateAndTheKeyboardFocus) {
    view.rows[0].state = lvis::kFocused;
    // The row has the focused state but the list lacks the keyboard focus, so nothing is recorded
    // and the second drawing can use the same canvas.
    list.DrawItem(0, canvas);
    EXPECT_TRUE(canvas.focusRects.empty());
    view.focus = true;
    list.DrawItem(0, canvas);
    EXPECT_EQ(canvas.focusRects.size(), 1u);
}

TEST_F(SmartListDrawing, LongTextsAreShortenedAndNarrowColumnsStayEmpty) {
    // The second column is 11 pixels wide, less than its margins of 6 + 6, and is skipped. The
    // third is exactly 12 wide: its text area shrinks to nothing at 51 + 6 = 57, but one character
    // and the ellipsis are still drawn.
    view.columns = {{u"Name", 40, 0}, {u"Datei", 11, 0}, {u"Mehr", 12, 0}};
    view.labelIndent = 0;
    view.rows[0].texts = {u"Photo viewer", u"data.abc", u"zz"};
    list.DrawItem(0, canvas);
    ASSERT_EQ(canvas.texts.size(), 2u);
    EXPECT_EQ(canvas.texts[0].text, u"Pho...");  // 18 + 18 + 4 == 40
    EXPECT_EQ(canvas.texts[1].text, u"z...");    // the 11-pixel column between shows nothing
    EXPECT_EQ(canvas.texts[1].rect, (Rect{57, 0, 57, 17}));
}
