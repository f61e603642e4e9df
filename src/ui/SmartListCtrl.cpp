/*
 * Fills, paints and describes the rows of a report-style list view, reaching the control only
 * through platform::IListView. The control holds the texts; DrawItem reads them back at each
 * paint, has ShortenToFit cut them to the column's pixel width and draws them on the canvas.
 * Painting also records the selected row in lastSelectedRow, and GetSelectedRow checks that record
 * against the control before answering from it. SelectFirstRow writes the record itself, so its
 * choice is known before any paint. AccessibleRow uses neither the record nor the cut texts and
 * asks the control directly.
 */
#include "ui/SmartListCtrl.h"

namespace {

constexpr std::u16string_view kEllipsis = u"...";
// Texts are read through buffers of 259 characters (first column) and 260 (the others), the
// terminator included; a shortened text keeps room for the ellipsis within 259.
constexpr int kFirstColumnBuffer = 259;
constexpr int kColumnBuffer = 260;
// 259 - 3 = 256. ShortenToFit tries lengths below this, so its longest result is 255 + 3
// characters, which with a terminator makes 259.
constexpr std::size_t kLongestPrefix = kFirstColumnBuffer - kEllipsis.size();

// Each margin is the total for both sides: DrawItem insets the text by half of it, 2 pixels left
// and right here and 6 in the other columns.
constexpr int kFirstColumnMargin = 4;
constexpr int kColumnMargin = 12;

// kNoPrefix keeps an ampersand in a text from being taken as an underline mark.
constexpr std::uint32_t kTextFormat = platform::dt::kLeft | platform::dt::kSingleLine |
                                      platform::dt::kVCenter | platform::dt::kNoPrefix |
                                      platform::dt::kNoClip;

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// A prefix that ends between the two halves of a surrogate pair would draw half a character.
bool SplitsPair(std::u16string_view text, std::size_t length) {
    // The full length never counts as a split, as nothing follows it. For one plain character and
    // a pair (size 3), only length 2 splits.
    return length > 0 && length < text.size() && IsHighSurrogate(text[length - 1]);
}

}  // namespace

std::u16string ShortenToFit(std::u16string_view text, int width, int margin,
                            platform::ITextWidth& measure) {
    if (text.empty() || measure.TextWidth(text) + margin <= width) {
        return std::u16string(text);
    }
    std::u16string_view taken = text.substr(0, kLongestPrefix);
    const int ellipsisWidth = measure.TextWidth(kEllipsis);
    std::size_t chosen = 0;
    // The test comes before the decrement, so lengths run from size - 1 down to 1 and the first
    // that fits is the longest. With width 100, margin 12 and an ellipsis of 9 pixels, a prefix
    // may take up to 79.
    for (std::size_t length = taken.size(); length-- > 1;) {
        if (SplitsPair(taken, length)) {
            continue;
        }
        if (measure.TextWidth(taken.substr(0, length)) + ellipsisWidth + margin <= width) {
            chosen = length;
            break;
        }
    }
    if (chosen == 0) {
        // Nothing fitted, so the result may be wider than the column; a leading surrogate pair is
        // kept whole as two units.
        chosen = SplitsPair(taken, 1) ? 2 : 1;
    }
    std::u16string result(taken.substr(0, chosen));
    result += kEllipsis;
    return result;
}

bool CSmartListCtrl::SetColumns(const std::vector<std::u16string>& titles,
                                const std::vector<std::uint16_t>& widths) {
    // Deleting column 0 moves the others down, so the loop ends when none is left.
    while (view_.DeleteColumn(0)) {
    }
    if (titles.size() != widths.size()) {
        return false;
    }
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (view_.InsertColumn(static_cast<int>(i), titles[i], widths[i],
                               platform::kColumnFormatLeft) == -1) {
            return false;
        }
    }
    return true;
}

bool CSmartListCtrl::AddRow(const std::vector<std::u16string>& texts, std::uint32_t rowValue) {
    if (texts.empty()) {
        return false;
    }
    // The new row's index comes from the control, and the remaining texts must go to that index.
    const int row = view_.InsertItem(view_.GetItemCount(), texts[0], rowValue);
    if (row == -1) {
        return false;
    }
    for (std::size_t column = 1; column < texts.size(); ++column) {
        view_.SetItemText(row, static_cast<int>(column), texts[column]);
    }
    return true;
}

void CSmartListCtrl::SelectFirstRow() {
    constexpr std::uint32_t both = platform::lvis::kSelected | platform::lvis::kFocused;
    view_.EnsureVisible(0, false);
    // Recorded here because GetSelectedRow would otherwise know the row only once it had been
    // drawn.
    lastSelectedRow = 0;
    // Row -1 addresses every row: the old selection and focus are cleared before row 0 gets them.
    view_.SetItemState(-1, 0, both);
    view_.SetItemState(0, both, both);
}

int CSmartListCtrl::GetSelectedRow() {
    if (lastSelectedRow != -1 && (view_.GetItemState(lastSelectedRow, platform::lvis::kSelected) &
                                  platform::lvis::kSelected) != 0) {
        return lastSelectedRow;
    }
    lastSelectedRow = -1;
    return -1;
}

void CSmartListCtrl::DrawItem(int row, platform::IRowCanvas& canvas) {
    using platform::Rect;
    namespace syscolor = platform::syscolor;

    const std::u16string firstText = view_.GetItemText(row, 0, kFirstColumnBuffer);
    const std::uint32_t state = view_.GetItemState(row, platform::lvis::kAll);
    const bool selected = (state & platform::lvis::kSelected) != 0;
    if (selected) {
        // Recorded even when the highlight is hidden for lack of focus, so the choice survives the
        // focus moving elsewhere.
        lastSelectedRow = row;
    }
    const bool hasFocus = view_.HasFocus();
    const bool highlighted =
        selected && (hasFocus || (view_.GetStyle() & platform::lvs::kShowSelAlways) != 0);

    Rect bounds;
    Rect label;
    view_.GetItemRect(row, platform::lvir::kBounds, &bounds);
    view_.GetItemRect(row, platform::lvir::kLabel, &label);
    Rect background = bounds;
    // The fill and the focus rectangle start at the label, leaving out whatever lies to its left
    // in the row.
    background.left = label.left;

    const bool enabled = view_.IsEnabled();
    const platform::IRowCanvas::Color oldTextColor = canvas.SetTextColor(
        canvas.SysColor(highlighted ? syscolor::kHighlightText : syscolor::kWindowText));
    platform::IRowCanvas::Color oldBkColor = 0;
    if (highlighted) {
        oldBkColor = canvas.SetBkColor(canvas.SysColor(syscolor::kHighlight));
        canvas.FillSysColor(background, enabled ? syscolor::kHighlight : syscolor::kInactiveBorder);
    } else {
        canvas.FillSysColor(background, enabled ? syscolor::kWindow : syscolor::kInactiveBorder);
    }

    const std::u16string firstShown =
        ShortenToFit(firstText, label.Width(), kFirstColumnMargin, canvas);
    // Below 4 pixels the inset rectangle would turn inside out: a width of 3 gives -1.
    if (label.Width() >= kFirstColumnMargin) {
        Rect textRect = label;
        textRect.left += kFirstColumnMargin / 2;
        textRect.right -= kFirstColumnMargin / 2;
        canvas.DrawTextLine(firstShown, textRect, kTextFormat);
    }

    Rect column = label;
    int width = 0;
    for (int index = 1; view_.GetColumnWidth(index, &width); ++index) {
        // Each column starts where the previous one ended, beginning at the label's right edge:
        // from 200, a width of 400 gives 200 to 600. This must precede the empty-text check, or
        // later columns would shift left.
        column.left = column.right;
        column.right += width;
        const std::u16string text = view_.GetItemText(row, index, kColumnBuffer);
        if (text.empty()) {
            continue;
        }
        const std::u16string shown = ShortenToFit(text, width, kColumnMargin, canvas);
        if (width >= kColumnMargin) {
            Rect textRect = column;
            textRect.left += kColumnMargin / 2;
            textRect.right -= kColumnMargin / 2;
            canvas.DrawTextLine(shown, textRect, kTextFormat);
        }
    }

    // Drawn last, since the background fill would cover it.
    if ((state & platform::lvis::kFocused) != 0 && hasFocus) {
        canvas.DrawFocusRect(background);
    }
    canvas.SetTextColor(oldTextColor);
    // The background colour was replaced only for a highlighted row; otherwise oldBkColor holds no
    // saved value.
    if (highlighted) {
        canvas.SetBkColor(oldBkColor);
    }
}

platform::AccessibleItem AccessibleRow(platform::IListView& view, int row) {
    if (row < 0 || row >= view.GetItemCount()) {
        return {};
    }
    // Room for any text a candidate row holds (paths, device texts), unlike the drawing buffers.
    constexpr int kSpokenTextCapacity = 1024;
    namespace state = platform::state;
    platform::AccessibleItem item;
    int width = 0;
    for (int column = 0; view.GetColumnWidth(column, &width); ++column) {
        const std::u16string text = view.GetItemText(row, column, kSpokenTextCapacity);
        if (!text.empty()) {
            // The separator depends on the name so far, not on the column number, so an empty
            // first column leaves no leading comma: "A", "" and "C" give "A, C".
            item.name += (item.name.empty() ? u"" : u", ") + text;
        }
    }
    item.role = platform::role::kListItem;
    const bool enabled = view.IsEnabled();
    item.state = enabled ? state::kFocusable | state::kSelectable : state::kUnavailable;
    const std::uint32_t rowState =
        view.GetItemState(row, platform::lvis::kSelected | platform::lvis::kFocused);
    if ((rowState & platform::lvis::kSelected) != 0) {
        item.state |= state::kSelected;
    }
    if ((rowState & platform::lvis::kFocused) != 0 && view.HasFocus()) {
        item.state |= state::kFocused;
    }
    return item;
}
