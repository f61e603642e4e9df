#pragma once
// A list box with a check box in front of each line: the owner-drawn list boxes of the properties
// dialog. Lines keep the order they were added in (the control does not sort); each line keeps a
// check state (a bst value) beside its text.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dialog.h"
#include "platform/geometry.h"
#include "platform/list_view.h"

namespace platform {

// The notification code (in WM_COMMAND) with which a check list tells its dialog that the check
// box of a line changed; the list says which line.
inline constexpr std::uint16_t kCheckChangedNotification = 40;

namespace lbn {
inline constexpr std::uint16_t kSelChange = 1;  // LBN_SELCHANGE
}  // namespace lbn

namespace ods {
inline constexpr std::uint32_t kSelected = 0x0001;  // ODS_SELECTED
inline constexpr std::uint32_t kDisabled = 0x0004;  // ODS_DISABLED
inline constexpr std::uint32_t kFocus = 0x0010;     // ODS_FOCUS
}  // namespace ods

namespace syscolor {
inline constexpr int kGrayText = 17;  // COLOR_GRAYTEXT
}  // namespace syscolor

namespace dt {
inline constexpr std::uint32_t kEndEllipsis = 0x8000;  // DT_END_ELLIPSIS
}  // namespace dt

class ICheckList {
public:
    virtual ~ICheckList() = default;

    // LB_ADDSTRING; the new line's index (the last), or -1.
    virtual int AddLine(std::u16string_view text) = 0;
    // LB_RESETCONTENT.
    virtual void Clear() = 0;
    virtual int Count() = 0;
    // The line's text; empty for a line that does not exist.
    virtual std::u16string LineText(int line) = 0;
    // The check state kept with the line; 0 for a line that does not exist.
    virtual int GetCheck(int line) = 0;
    // Stores the state and redraws the line; false for a line that does not exist.
    virtual bool SetCheck(int line, int state) = 0;
    // LB_GETCURSEL: -1 when no line is selected.
    virtual int GetSelection() = 0;
    // LB_SETCURSEL; -1 removes the selection. Tells the dialog nothing.
    virtual void SetSelection(int line) = 0;
    // LB_GETCARETINDEX: the line with the focus rectangle, also when none is selected.
    virtual int GetCaret() = 0;
};

// The device context of one owner-draw request of a check list.
class ICheckListCanvas : public IRowCanvas {
public:
    // A check box in the given square: themed where the system offers themes, classic otherwise.
    virtual void DrawCheckBox(const Rect& box, bool checked, bool enabled) = 0;
};

}  // namespace platform
