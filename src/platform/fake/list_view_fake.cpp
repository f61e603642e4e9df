/*
 * Answers list view calls from two plain vectors, which a test can also fill or inspect directly.
 * Indices are checked against the current vectors, and a refused call answers false, -1, zero or
 * an empty text and leaves columns and rows alone. Each row holds its own texts, so it may have
 * fewer texts than there are columns. Selection and focus are bits in the rows' state, and
 * SetItemState keeps them exclusive.
 */
#include "platform/fake/list_view_fake.h"

#include <algorithm>

namespace platform {

bool FakeListView::DeleteColumn(int column) {
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return false;
    }
    columns.erase(columns.begin() + column);
    return true;
}

int FakeListView::InsertColumn(int column, std::u16string_view title, int width, int format) {
    // The refusal is matched against the index as passed, before it is clamped below.
    if (column < 0 || column == failInsertColumnAt) {
        return -1;
    }
    // An index past the end appends: with 3 columns, index 10 becomes 3, and 3 is the answer.
    column = std::min(column, static_cast<int>(columns.size()));
    columns.insert(columns.begin() + column, Column{std::u16string(title), width, format});
    return column;
}

bool FakeListView::GetColumnWidth(int column, int* width) {
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return false;
    }
    *width = columns[column].width;
    return true;
}

bool FakeListView::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= static_cast<int>(columns.size())) {
        return false;
    }
    columns[column].width = width;
    return true;
}

int FakeListView::InsertItem(int row, std::u16string_view text, std::uint32_t data) {
    if (refuseInsertItem || row < 0) {
        return -1;
    }
    row = std::min(row, GetItemCount());
    Row added;
    added.texts.push_back(std::u16string(text));
    added.data = data;
    rows.insert(rows.begin() + row, std::move(added));
    return row;
}

bool FakeListView::SetItemText(int row, int column, std::u16string_view text) {
    if (!IsRow(row) || column < 0 || column >= static_cast<int>(columns.size())) {
        return false;
    }
    std::vector<std::u16string>& texts = rows[row].texts;
    // A new row has only its first text, so the list grows on demand. Setting column 3 on such a
    // row makes four texts, with 1 and 2 left empty.
    if (column >= static_cast<int>(texts.size())) {
        texts.resize(column + 1);
    }
    texts[column] = std::u16string(text);
    return true;
}

bool FakeListView::DeleteAllItems() {
    rows.clear();
    return true;
}

std::u16string FakeListView::GetItemText(int row, int column, int capacity) {
    // The bound is the row's own text count, so a column whose text was never set reads as empty.
    if (!IsRow(row) || column < 0 || column >= static_cast<int>(rows[row].texts.size()) ||
        capacity <= 0) {
        return {};
    }
    const std::u16string& text = rows[row].texts[column];
    // The capacity includes a terminator, so a capacity of 5 yields at most 4 characters.
    return text.substr(0, std::min<std::size_t>(text.size(), capacity - 1));
}

bool FakeListView::GetItemData(int row, std::uint32_t* data) {
    if (!IsRow(row)) {
        return false;
    }
    *data = rows[row].data;
    return true;
}

std::uint32_t FakeListView::GetItemState(int row, std::uint32_t mask) {
    return IsRow(row) ? rows[row].state & mask : 0;
}

bool FakeListView::SetItemState(int row, std::uint32_t state, std::uint32_t mask) {
    // Row -1 addresses all rows at once and succeeds even when there are none.
    if (row == -1) {
        for (Row& each : rows) {
            each.state = (each.state & ~mask) | (state & mask);
        }
        return true;
    }
    if (!IsRow(row)) {
        return false;
    }
    // One focused row; one selected row in single selection.
    std::uint32_t exclusive = lvis::kFocused;
    if ((style & lvs::kSingleSel) != 0) {
        exclusive |= lvis::kSelected;
    }
    // Only exclusive bits being switched on are taken from the other rows. Clearing a bit, or
    // leaving it out of the mask, takes nothing from them.
    const std::uint32_t taken = state & mask & exclusive;
    for (int other = 0; other < GetItemCount(); ++other) {
        if (other != row) {
            rows[other].state &= ~taken;
        }
    }
    // Bits outside the mask survive: state 1 with mask 2 and new state 2 gives 3.
    rows[row].state = (rows[row].state & ~mask) | (state & mask);
    return true;
}

bool FakeListView::EnsureVisible(int row, bool) {
    // The request is recorded even for a row that does not exist.
    ensuredVisible.push_back(row);
    return IsRow(row);
}

bool FakeListView::GetItemRect(int row, int code, Rect* rect) {
    if (!IsRow(row)) {
        return false;
    }
    // Rows are stacked from the top without scrolling. With widths 100 and 50 and a row height of
    // 17, the bounds of row 2 run from 0 to 150 across and from 34 to 51 down.
    int total = 0;
    for (const Column& column : columns) {
        total += column.width;
    }
    const int firstWidth = columns.empty() ? 0 : columns[0].width;
    const int top = row * rowHeight;
    switch (code) {
        case lvir::kBounds:
            *rect = Rect{0, top, total, top + rowHeight};
            return true;
        case lvir::kIcon:
            *rect = Rect{0, top, labelIndent, top + rowHeight};
            return true;
        case lvir::kLabel:
            *rect = Rect{labelIndent, top, firstWidth, top + rowHeight};
            return true;
        default:
            return false;
    }
}

}  // namespace platform
