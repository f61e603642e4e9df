/*
 * Carries out each list view operation by sending a message to the control or by asking the window
 * itself. Text going in is first copied into a writable, null-terminated buffer, because the
 * message structures take a non-const pointer. Rows and columns count from zero, and the control's
 * answer is the only check on most of them.
 */
#include "platform/win32/list_view_win32.h"

#include <commctrl.h>

#include <vector>

namespace platform {

bool Win32ListView::DeleteColumn(int column) {
    return ::SendMessageW(control_, LVM_DELETECOLUMN, column, 0) != FALSE;
}

int Win32ListView::InsertColumn(int column, std::u16string_view title, int width, int format) {
    std::wstring text = win32::WString(title);
    LVCOLUMNW info{};
    info.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    info.fmt = format;
    info.cx = width;
    info.pszText = text.data();
    info.iSubItem = column;
    // The new column's index, or -1 on failure.
    return static_cast<int>(
        ::SendMessageW(control_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info)));
}

bool Win32ListView::GetColumnWidth(int column, int* width) {
    LVCOLUMNW info{};
    info.mask = LVCF_WIDTH;
    if (!::SendMessageW(control_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) {
        return false;
    }
    *width = info.cx;
    return true;
}

bool Win32ListView::SetColumnWidth(int column, int width) {
    // The list view has no column to answer for past its last one.
    LVCOLUMNW info{};
    info.mask = LVCF_WIDTH;
    if (!::SendMessageW(control_, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) {
        return false;
    }
    return ::SendMessageW(control_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != FALSE;
}

int Win32ListView::GetItemCount() {
    return static_cast<int>(::SendMessageW(control_, LVM_GETITEMCOUNT, 0, 0));
}

int Win32ListView::InsertItem(int row, std::u16string_view text, std::uint32_t data) {
    std::wstring buffer = win32::WString(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = buffer.data();
    // The 32-bit value is widened to an LPARAM here and narrowed again in GetItemData, so it comes
    // back unchanged.
    item.lParam = static_cast<LPARAM>(data);
    // The index the control really used, or -1; in a sorting list it can differ from `row`.
    return static_cast<int>(
        ::SendMessageW(control_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool Win32ListView::SetItemText(int row, int column, std::u16string_view text) {
    std::wstring buffer = win32::WString(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    return ::SendMessageW(control_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)) !=
           FALSE;
}

bool Win32ListView::DeleteAllItems() {
    return ::SendMessageW(control_, LVM_DELETEALLITEMS, 0, 0) != FALSE;
}

// The capacity includes the terminating zero. With capacity 4 and the text "Alpha", the buffer
// receives "Alp" and a zero, and "Alp" is returned.
std::u16string Win32ListView::GetItemText(int row, int column, int capacity) {
    if (capacity <= 0 || row < 0) {
        return {};
    }
    std::vector<wchar_t> buffer(capacity, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = capacity;
    const auto length = static_cast<std::size_t>(
        ::SendMessageW(control_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    // The control may answer with a text of its own instead of filling the buffer.
    const wchar_t* text = item.pszText ? item.pszText : buffer.data();
    std::size_t shown = 0;
    // Stops at the reported length, at capacity less one, or at a zero, whichever comes first, so
    // a text of the control's own is cut to the same limit.
    while (shown < length && shown + 1 < static_cast<std::size_t>(capacity) && text[shown]) {
        ++shown;
    }
    return win32::U16(text, shown);
}

bool Win32ListView::GetItemData(int row, std::uint32_t* data) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageW(control_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
        return false;
    }
    *data = static_cast<std::uint32_t>(item.lParam);
    return true;
}

std::uint32_t Win32ListView::GetItemState(int row, std::uint32_t mask) {
    return static_cast<std::uint32_t>(::SendMessageW(control_, LVM_GETITEMSTATE, row, mask));
}

bool Win32ListView::SetItemState(int row, std::uint32_t state, std::uint32_t mask) {
    LVITEMW item{};
    item.state = state;
    // Only bits in the mask change: state 2 with mask 3 sets bit 1, clears bit 0 and leaves the
    // rest alone. A row of -1 addresses all items.
    item.stateMask = mask;
    return ::SendMessageW(control_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(&item)) != FALSE;
}

bool Win32ListView::EnsureVisible(int row, bool partialOk) {
    return ::SendMessageW(control_, LVM_ENSUREVISIBLE, row, partialOk ? TRUE : FALSE) != FALSE;
}

bool Win32ListView::GetItemRect(int row, int code, Rect* rect) {
    RECT r{};
    // The control reads from `left` which part of the item is wanted, then overwrites the whole
    // rectangle with the answer.
    r.left = code;
    if (!::SendMessageW(control_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r))) {
        return false;
    }
    *rect = Rect{r.left, r.top, r.right, r.bottom};
    return true;
}

bool Win32ListView::HasFocus() {
    // GetFocus returns null when no window of this thread has the focus, which would otherwise
    // match a list with no control attached.
    return control_ != nullptr && ::GetFocus() == control_;
}

std::uint32_t Win32ListView::GetStyle() {
    return static_cast<std::uint32_t>(::GetWindowLongW(control_, GWL_STYLE));
}

bool Win32ListView::IsEnabled() {
    return ::IsWindowEnabled(control_) != FALSE;
}

}  // namespace platform
