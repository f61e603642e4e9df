#pragma once
// The report-style list view of the main window, and the drawing context that it hands over for
// each owner-drawn row. Both speak in the list view's own terms (item states, styles, rectangle
// codes, system colour indexes, text-drawing flags), so that the row drawing above them keeps
// every rule of the control.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/text_width.h"

namespace platform {

namespace lvis {
inline constexpr std::uint32_t kFocused = 0x0001;   // LVIS_FOCUSED
inline constexpr std::uint32_t kSelected = 0x0002;  // LVIS_SELECTED
inline constexpr std::uint32_t kAll = 0xFFFFFFFF;
}  // namespace lvis

namespace lvs {
inline constexpr std::uint32_t kReport = 0x0001;          // LVS_REPORT
inline constexpr std::uint32_t kSingleSel = 0x0004;       // LVS_SINGLESEL
inline constexpr std::uint32_t kShowSelAlways = 0x0008;   // LVS_SHOWSELALWAYS
inline constexpr std::uint32_t kOwnerDrawFixed = 0x0400;  // LVS_OWNERDRAWFIXED
}  // namespace lvs

namespace lvir {
inline constexpr int kBounds = 0;  // LVIR_BOUNDS
inline constexpr int kIcon = 1;    // LVIR_ICON
inline constexpr int kLabel = 2;   // LVIR_LABEL
}  // namespace lvir

inline constexpr int kColumnFormatLeft = 0;  // LVCFMT_LEFT

namespace syscolor {
inline constexpr int kWindow = 5;           // COLOR_WINDOW
inline constexpr int kWindowText = 8;       // COLOR_WINDOWTEXT
inline constexpr int kInactiveBorder = 11;  // COLOR_INACTIVEBORDER
inline constexpr int kHighlight = 13;       // COLOR_HIGHLIGHT
inline constexpr int kHighlightText = 14;   // COLOR_HIGHLIGHTTEXT
}  // namespace syscolor

namespace dt {
inline constexpr std::uint32_t kLeft = 0x0000;        // DT_LEFT
inline constexpr std::uint32_t kVCenter = 0x0004;     // DT_VCENTER
inline constexpr std::uint32_t kSingleLine = 0x0020;  // DT_SINGLELINE
inline constexpr std::uint32_t kNoClip = 0x0100;      // DT_NOCLIP
inline constexpr std::uint32_t kNoPrefix = 0x0800;    // DT_NOPREFIX
}  // namespace dt

class IListView {
public:
    virtual ~IListView() = default;

    // LVM_DELETECOLUMN; false when there is no such column.
    virtual bool DeleteColumn(int column) = 0;
    // LVM_INSERTCOLUMNW with format, width and title; the new column's index, or -1.
    virtual int InsertColumn(int column, std::u16string_view title, int width, int format) = 0;
    // LVM_GETCOLUMNW asking for the width; false when there is no such column.
    virtual bool GetColumnWidth(int column, int* width) = 0;
    // LVM_SETCOLUMNWIDTH; false when there is no such column.
    virtual bool SetColumnWidth(int column, int width) = 0;

    virtual int GetItemCount() = 0;
    // LVM_INSERTITEMW with text and item data, no state; the new row's index, or -1.
    virtual int InsertItem(int row, std::u16string_view text, std::uint32_t data) = 0;
    virtual bool SetItemText(int row, int column, std::u16string_view text) = 0;
    virtual bool DeleteAllItems() = 0;
    // LVM_GETITEMTEXTW into a buffer of `capacity` characters, terminator included: at most
    // capacity - 1 characters come back; empty for a row or column that does not exist.
    virtual std::u16string GetItemText(int row, int column, int capacity) = 0;
    virtual bool GetItemData(int row, std::uint32_t* data) = 0;
    // LVM_GETITEMSTATE: the row's state bits within `mask`; 0 for a row that does not exist.
    virtual std::uint32_t GetItemState(int row, std::uint32_t mask) = 0;
    // LVM_SETITEMSTATE; row -1 changes every row.
    virtual bool SetItemState(int row, std::uint32_t state, std::uint32_t mask) = 0;
    virtual bool EnsureVisible(int row, bool partialOk) = 0;
    // LVM_GETITEMRECT with an lvir code.
    virtual bool GetItemRect(int row, int code, Rect* rect) = 0;

    // Whether the control has the keyboard focus, its window style, whether it is enabled.
    virtual bool HasFocus() = 0;
    virtual std::uint32_t GetStyle() = 0;
    virtual bool IsEnabled() = 0;
};

// The controls of a window that makes them only when they are first needed, the list view among
// them, with the places, sizes, styles and identifiers that the window's template gives them.
class IControlsMaker {
public:
    virtual ~IControlsMaker() = default;

    // Whether the list view is there already (the dialog manager made it with the window).
    virtual bool Exists() = 0;
    // Makes the controls when they are not there yet (once); true when the list view is there
    // afterwards.
    virtual bool Make() = 0;
};

// The device context of one owner-draw request.
class IRowCanvas : public ITextWidth {
public:
    using Color = std::uint32_t;  // COLORREF

    virtual Color SysColor(int index) = 0;
    // Both answer the colour that was set before.
    virtual Color SetTextColor(Color color) = 0;
    virtual Color SetBkColor(Color color) = 0;
    // Fills with the system's brush of the colour index.
    virtual void FillSysColor(const Rect& rect, int index) = 0;
    // DrawTextW with the dt flags.
    virtual void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) = 0;
    virtual void DrawFocusRect(const Rect& rect) = 0;
};

}  // namespace platform
