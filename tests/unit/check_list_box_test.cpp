/*
 * Checks a list whose lines carry tick boxes, from its measurements through mouse and keyboard
 * input to drawing, and a gate that admits one modal dialog at a time. CheckListMetricsFor yields
 * the sizes that both the hit test and the drawing use, so the two agree on where a box lies. The
 * control keeps its lines and ticks in the list it is given; the tests alter that fake directly to
 * set up a state and read the outcome from either side. Drawing goes to a canvas fake that records
 * the calls.
 */
#include <gtest/gtest.h>

#include "platform/fake/check_list_canvas_fake.h"
#include "platform/fake/check_list_fake.h"
#include "ui/CheckListBox.h"
#include "ui/ModalDialogGate.h"

using namespace platform;

// The three expected numbers are the box's side, the margin and the row height. Values out of
// range must fall back to usable sizes instead of overflowing.
TEST(CheckListMetrics, BoxAndRowsGrowWithTheDisplaysDotsPerInch) {
    struct Case {
        int dpi;
        int textHeight;
        CheckListMetrics expected;
    };
    // Box and margin are 13 and 2 at 96 dpi, scaled and rounded: at 144 dpi 19.5 becomes 20 and
    // the margin is 3. The row is the larger of box and text plus two margins, so 20 + 2 * 3 = 26.
    // An absurd dpi or text height gives the same sizes as the plain 96 dpi case.
    for (const Case& c : std::vector<Case>{
             {96, 13, {13, 2, 17}},
             {120, 16, {16, 3, 22}},
             {144, 20, {20, 3, 26}},
             {192, 26, {26, 4, 34}},
             {96, 20, {13, 2, 24}},  // a large font: the text sets the height
             {0, 13, {13, 2, 17}},   // no answer from the display: 100 %
             {-5, 0, {13, 2, 17}},   // and no font height: as high as the box
             {1 << 30, 13, {13, 2, 17}},
             {96, 1 << 30, {13, 2, 17}},
         }) {
        EXPECT_EQ(CheckListMetricsFor(c.dpi, c.textHeight), c.expected)
            << c.dpi << " dpi, text " << c.textHeight;
    }
}

// Every test starts with three lines of which only the second is ticked.
class CheckListBoxTest : public ::testing::Test {
protected:
    CheckListBoxTest() {
        box.AddString(u"first");
        box.AddString(u"second");
        box.AddString(u"third");
        box.SetOn(1, true);
    }
    // Must stay declared before the box, which is constructed with it; members are initialised in
    // the order of declaration.
    FakeCheckList list;
    CCheckListBox box{list};
    CheckListMetrics metrics = CheckListMetricsFor(96, 13);  // box 13, margin 2
};

TEST_F(CheckListBoxTest, LinesAreAppendedInOrderAndStartUnticked) {
    EXPECT_EQ(list.Lines(), (std::vector<std::pair<std::u16string, int>>{
                                {u"first", 0}, {u"second", 1}, {u"third", 0}}));
    list.SetCheck(2, bst::kIndeterminate);
    EXPECT_FALSE(box.IsOn(2)) << "only a ticked box is on";
    // A line beyond the end counts as off.
    EXPECT_FALSE(box.IsOn(7));
}

// The press returns the line it changed, or -1. The sensitive strip is margin, box and margin, 2 +
// 13 + 2 = 17 pixels, so x from 0 to 16 toggles and 17 does not.
TEST_F(CheckListBoxTest, OnlyAPressOnTheBoxTogglesItsLine) {
    struct Case {
        int line;
        int x;
        int changed;
    };
    for (const Case& c : std::vector<Case>{
             {0, 0, 0},    // the margin before the box
             {0, 8, 0},    // the box
             {0, 16, 0},   // the margin after it
             {0, 17, -1},  // the text
             {0, -1, -1},
             {-1, 5, -1},  // below the last line
             {3, 5, -1},
         }) {
        const int before = list.GetCheck(0);
        EXPECT_EQ(box.OnLeftButtonDown(c.line, c.x, metrics), c.changed) << c.line << "," << c.x;
        EXPECT_EQ(list.GetCheck(0), c.changed == 0 ? 1 - before : before);
    }
    EXPECT_EQ(box.OnLeftButtonDown(1, 4, metrics), 1);
    EXPECT_FALSE(box.IsOn(1));
    // A box in the third state becomes ticked when toggled, not cleared.
    list.SetCheck(2, bst::kIndeterminate);
    EXPECT_EQ(box.Toggle(2), 2);
    EXPECT_TRUE(box.IsOn(2));
}

TEST_F(CheckListBoxTest, SpaceTogglesTheCaretLineAndOtherKeysAreLeftToTheList) {
    bool handled = false;
    list.caret = 2;
    EXPECT_EQ(box.OnKeyDown(CCheckListBox::kVkSpace, handled), 2);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(box.IsOn(2));
    EXPECT_EQ(list.selection, -1) << "space does not select";
    // The flag is still true from the space key, so this also proves that other keys set it to
    // false.
    for (std::uint32_t key : {0x0Du, 0x26u, 0x28u, 0x41u}) {  // Enter, up, down, A
        EXPECT_EQ(box.OnKeyDown(key, handled), -1);
        EXPECT_FALSE(handled) << key;
    }
    box.ResetContent();
    // Space is taken by the control even when there is no line to toggle.
    EXPECT_EQ(box.OnKeyDown(CCheckListBox::kVkSpace, handled), -1) << "an empty list";
    EXPECT_TRUE(handled);
}

TEST_F(CheckListBoxTest, ALineIsDrawnInTheSystemsColoursWithItsBoxBeforeTheText) {
    struct Case {
        int line;
        std::uint32_t state;
        int background;
        int text;
        bool checked;
        bool enabled;
        bool focus;
    };
    const Rect row{0, 17, 200, 34};
    // Selection decides the background, while the disabled state decides the text colour even on a
    // selected line.
    for (const Case& c : std::vector<Case>{
             {0, 0, syscolor::kWindow, syscolor::kWindowText, false, true, false},
             {1, ods::kSelected | ods::kFocus, syscolor::kHighlight, syscolor::kHighlightText, true,
              true, true},
             {1, ods::kDisabled, syscolor::kWindow, syscolor::kGrayText, true, false, false},
             {2, ods::kSelected | ods::kDisabled, syscolor::kHighlight, syscolor::kGrayText, false,
              false, false},
         }) {
        FakeCheckListCanvas canvas;
        box.DrawLine(c.line, row, c.state, metrics, canvas);
        ASSERT_EQ(canvas.row.fills.size(), 1u);
        EXPECT_EQ(canvas.row.fills[0].rect, row);
        EXPECT_EQ(canvas.row.fills[0].colorIndex, c.background);
        ASSERT_EQ(canvas.boxes.size(), 1u);
        // The box starts one margin inside the row, at 0 + 2 and 17 + 2, and is 13 wide and high,
        // which gives 15 and 32. The text begins at 19, two margins after the box.
        EXPECT_EQ(canvas.boxes[0].rect, (Rect{2, 19, 15, 32}));
        EXPECT_EQ(canvas.boxes[0].checked, c.checked);
        EXPECT_EQ(canvas.boxes[0].enabled, c.enabled);
        ASSERT_EQ(canvas.row.texts.size(), 1u);
        const FakeRowCanvas::Text& text = canvas.row.texts[0];
        EXPECT_EQ(text.text, list.lines[c.line].text);
        EXPECT_EQ(text.rect, (Rect{19, 17, 200, 34}));
        EXPECT_EQ(text.textColor, FakeRowCanvas::ColorOf(c.text));
        EXPECT_EQ(text.bkColor, FakeRowCanvas::ColorOf(c.background));
        // Without the no-prefix flag an ampersand in a line would be drawn as an underline.
        EXPECT_EQ(text.format & (dt::kNoPrefix | dt::kSingleLine), dt::kNoPrefix | dt::kSingleLine);
        EXPECT_EQ(canvas.row.textColor, 0x00000001u) << "the context's colours are put back";
        EXPECT_EQ(canvas.row.bkColor, 0x00000002u);
        EXPECT_EQ(canvas.row.focusRects.size(), c.focus ? 1u : 0u);
    }
}

// Windows asks for line -1 when an empty list box has the focus. No line may be looked up for it.
TEST_F(CheckListBoxTest, AnEmptyListWithTheFocusShowsOnlyTheFocusRectangle) {
    box.ResetContent();
    FakeCheckListCanvas canvas;
    box.DrawLine(-1, {0, 0, 100, 17}, ods::kFocus, metrics, canvas);
    EXPECT_TRUE(canvas.boxes.empty());
    EXPECT_TRUE(canvas.row.texts.empty());
    EXPECT_EQ(canvas.row.focusRects.size(), 1u);
}

// The pass holds the gate for as long as it lives, so leaving the scope is what ends the dialog
// here.
TEST(ModalDialogGate, OneDialogAtATimeAndTheGateOpensAgainWhenItEnds) {
    CModalDialogGate gate;
    {
        CModalDialogGate::Pass first = gate.Enter();
        ASSERT_TRUE(first);
        EXPECT_FALSE(gate.Enter()) << "a second request while one is open";
        // Open refers to the dialog. The refused pass has been destroyed by now, and that must not
        // release the gate held by the first one.
        EXPECT_TRUE(gate.IsOpen());
    }
    EXPECT_FALSE(gate.IsOpen());
    EXPECT_TRUE(gate.Enter());
}
