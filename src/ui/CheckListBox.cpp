/*
 * Turns presses, keys and draw requests into calls on an ICheckList, which holds the lines, ticks,
 * selection and caret; the class keeps no state besides its reference to that list.
 * CheckListMetricsFor computes the sizes that the caller passes to both hit testing and drawing.
 * These must be the same metrics, or the area that toggles no longer matches the box on screen.
 * Mouse and keyboard input both end in Toggle, which returns the changed line or -1.
 */
#include "ui/CheckListBox.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr int kBaseDpi = 96;
constexpr int kBaseBox = 13;
constexpr int kBaseMargin = 2;
// Beyond this the display is not real; the sizes would only overflow.
constexpr int kMaxDpi = 96 * 16;

// Adding half of 96 before dividing rounds to the nearest pixel: 13 at 144 dpi is (1872 + 48) / 96
// = 20.
int Scale(int value, int dpi) {
    return (value * dpi + kBaseDpi / 2) / kBaseDpi;
}

}  // namespace

// At 144 dpi with text 24 pixels high, the box is 20 and the margin 3, so a row is 24 + 2 * 3 = 30
// pixels.
CheckListMetrics CheckListMetricsFor(int dpi, int textHeight) {
    if (dpi <= 0 || dpi > kMaxDpi) {
        dpi = kBaseDpi;
    }
    CheckListMetrics metrics;
    metrics.box = Scale(kBaseBox, dpi);
    // Below 24 dpi the margin would round to 0, so it is held at one pixel or more.
    metrics.margin = std::max(1, Scale(kBaseMargin, dpi));
    if (textHeight <= 0 || textHeight > metrics.box * 8) {
        textHeight = metrics.box;
    }
    metrics.rowHeight = std::max(textHeight, metrics.box) + 2 * metrics.margin;
    return metrics;
}

int CCheckListBox::AddString(std::u16string_view text) {
    const int line = list_.AddLine(text);
    // A negative index means the line was not added, so there is no check box to set.
    if (line >= 0) {
        list_.SetCheck(line, platform::bst::kUnchecked);
    }
    return line;
}

void CCheckListBox::SetOn(int line, bool on) {
    list_.SetCheck(line, on ? platform::bst::kChecked : platform::bst::kUnchecked);
}

int CCheckListBox::Toggle(int line) {
    if (line < 0 || line >= list_.Count()) {
        return -1;
    }
    SetOn(line, !IsOn(line));
    return line;
}

// With a box of 13 and margins of 2, x from 0 to 16 toggles and 17 does not.
int CCheckListBox::OnLeftButtonDown(int line, int x, const CheckListMetrics& metrics) {
    // The margins on both sides belong to the box, so that a press on its edge is not lost.
    if (x < 0 || x >= 2 * metrics.margin + metrics.box) {
        return -1;
    }
    return Toggle(line);
}

int CCheckListBox::OnKeyDown(std::uint32_t virtualKey, bool& handled) {
    handled = false;
    if (virtualKey != kVkSpace) {
        return -1;
    }
    // The space bar counts as used up even when Toggle finds no line at the caret and returns -1.
    handled = true;
    return Toggle(list_.GetCaret());
}

Rect CCheckListBox::BoxRect(const Rect& line, const CheckListMetrics& metrics) {
    Rect box;
    box.left = line.left + metrics.margin;
    // In a row 30 pixels high, a box of 20 starts 5 pixels below the top.
    box.top = line.top + (line.Height() - metrics.box) / 2;
    box.right = box.left + metrics.box;
    box.bottom = box.top + metrics.box;
    return box;
}

void CCheckListBox::DrawLine(int line, const Rect& rect, std::uint32_t state,
                             const CheckListMetrics& metrics, platform::ICheckListCanvas& canvas) {
    namespace syscolor = platform::syscolor;
    const bool selected = (state & platform::ods::kSelected) != 0;
    const bool enabled = (state & platform::ods::kDisabled) == 0;
    const int background = selected ? syscolor::kHighlight : syscolor::kWindow;
    const int foreground = !enabled   ? syscolor::kGrayText
                           : selected ? syscolor::kHighlightText
                                      : syscolor::kWindowText;
    canvas.FillSysColor(rect, background);
    // The background is already painted at this point, so a request without a valid line still
    // clears its area.
    if (line < 0 || line >= list_.Count()) {
        // An empty list still shows where the focus is.
        if ((state & platform::ods::kFocus) != 0) {
            canvas.DrawFocusRect(rect);
        }
        return;
    }
    const Rect box = BoxRect(rect, metrics);
    canvas.DrawCheckBox(box, IsOn(line), enabled);

    Rect text = rect;
    // With a margin of 2 and a box of 13, the text starts 2 + 13 + 4 = 19 pixels from the row's
    // left edge.
    text.left = box.right + metrics.margin * 2;
    // The canvas belongs to the caller, so its previous colours are kept and put back after the
    // text is drawn.
    const auto oldText = canvas.SetTextColor(canvas.SysColor(foreground));
    const auto oldBk = canvas.SetBkColor(canvas.SysColor(background));
    canvas.DrawTextLine(list_.LineText(line), text,
                        platform::dt::kLeft | platform::dt::kVCenter | platform::dt::kSingleLine |
                            platform::dt::kNoPrefix | platform::dt::kEndEllipsis);
    canvas.SetTextColor(oldText);
    canvas.SetBkColor(oldBk);
    if ((state & platform::ods::kFocus) != 0) {
        canvas.DrawFocusRect(rect);
    }
}

platform::AccessibleItem CCheckListBox::AccessibleLine(int line, bool listFocused,
                                                       bool listEnabled) {
    if (line < 0 || line >= list_.Count()) {
        return {};
    }
    namespace state = platform::state;
    platform::AccessibleItem item;
    item.name = list_.LineText(line);
    item.role = platform::role::kCheckButton;
    item.state = listEnabled ? state::kFocusable | state::kSelectable : state::kUnavailable;
    const int check = list_.GetCheck(line);
    if (check == platform::bst::kChecked) {
        item.state |= state::kChecked;
    } else if (check == platform::bst::kIndeterminate) {
        item.state |= state::kMixed;
    }
    if (list_.GetSelection() == line) {
        item.state |= state::kSelected;
    }
    // Focus follows the caret, not the selection, so one line can read as focused while another
    // reads as selected.
    if (listFocused && list_.GetCaret() == line) {
        item.state |= state::kFocused;
    }
    return item;
}
