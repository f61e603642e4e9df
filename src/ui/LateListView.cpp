/*
 * Forwards list view calls to a control made on demand, with `isMade_` choosing the path. Calls
 * that insert, set or scroll to something go through Make; the others test the flag alone and give
 * a fixed answer while it is false. Nothing sets the flag back, so the maker and the callback are
 * done with after one success.
 */
#include "ui/LateListView.h"

bool CLateListView::Make() {
    if (isMade_) {
        return true;
    }
    // A failure leaves `isMade_` false, so the next call that needs the control tries again.
    if (!maker_.Make()) {
        return false;
    }
    // Set before the callback runs: the callback may insert columns through this same object, and
    // that nested Make must return at once instead of running the maker and the callback again.
    isMade_ = true;
    if (made_) {
        made_();
    }
    return true;
}

void CLateListView::TakeOverIfThere() {
    if (!isMade_ && maker_.Exists()) {
        // Through Make rather than by setting the flag, so that the callback runs for a found
        // control too.
        Make();
    }
}

// What gives the list something to hold makes it; a list that could not be made refuses.

int CLateListView::InsertColumn(int column, std::u16string_view title, int width, int format) {
    return Make() ? control_.InsertColumn(column, title, width, format) : -1;
}

int CLateListView::InsertItem(int row, std::u16string_view text, std::uint32_t data) {
    return Make() ? control_.InsertItem(row, text, data) : -1;
}

bool CLateListView::SetItemText(int row, int column, std::u16string_view text) {
    return Make() && control_.SetItemText(row, column, text);
}

bool CLateListView::SetItemState(int row, std::uint32_t state, std::uint32_t mask) {
    return Make() && control_.SetItemState(row, state, mask);
}

bool CLateListView::EnsureVisible(int row, bool partialOk) {
    return Make() && control_.EnsureVisible(row, partialOk);
}

// The rest reads or changes what a list not made yet does not hold: it answers as an empty
// list, without making it.

bool CLateListView::DeleteColumn(int column) {
    return isMade_ && control_.DeleteColumn(column);
}

bool CLateListView::GetColumnWidth(int column, int* width) {
    // While the list is not made, `*width` stays untouched.
    return isMade_ && control_.GetColumnWidth(column, width);
}

bool CLateListView::SetColumnWidth(int column, int width) {
    return isMade_ && control_.SetColumnWidth(column, width);
}

int CLateListView::GetItemCount() {
    return isMade_ ? control_.GetItemCount() : 0;
}

bool CLateListView::DeleteAllItems() {
    // True without a control: there are no rows left to delete.
    return !isMade_ || control_.DeleteAllItems();
}

std::u16string CLateListView::GetItemText(int row, int column, int capacity) {
    return isMade_ ? control_.GetItemText(row, column, capacity) : std::u16string();
}

bool CLateListView::GetItemData(int row, std::uint32_t* data) {
    return isMade_ && control_.GetItemData(row, data);
}

std::uint32_t CLateListView::GetItemState(int row, std::uint32_t mask) {
    return isMade_ ? control_.GetItemState(row, mask) : 0;
}

bool CLateListView::GetItemRect(int row, int code, platform::Rect* rect) {
    return isMade_ && control_.GetItemRect(row, code, rect);
}

bool CLateListView::HasFocus() {
    return isMade_ && control_.HasFocus();
}

std::uint32_t CLateListView::GetStyle() {
    return isMade_ ? control_.GetStyle() : 0;
}

bool CLateListView::IsEnabled() {
    return isMade_ && control_.IsEnabled();
}
