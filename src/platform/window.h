#pragma once
// The agent's main window, as the logic that drives it sees it: shown or hidden, brought to the
// front, sent messages, ended. Speaks in the system's terms (show commands, message numbers).
#include <cstdint>
#include <string>

#include "platform/geometry.h"

namespace platform {

// An icon handle, opaque to the logic.
using IconHandle = std::uintptr_t;

namespace sw {
inline constexpr int kHide = 0;  // SW_HIDE
inline constexpr int kShow = 5;  // SW_SHOW
}  // namespace sw

namespace wm {
inline constexpr std::uint32_t kDestroy = 0x0002;          // WM_DESTROY
inline constexpr std::uint32_t kClose = 0x0010;            // WM_CLOSE
inline constexpr std::uint32_t kQueryEndSession = 0x0011;  // WM_QUERYENDSESSION
inline constexpr std::uint32_t kEndSession = 0x0016;       // WM_ENDSESSION
inline constexpr std::uint32_t kCommand = 0x0111;          // WM_COMMAND
inline constexpr std::uint32_t kSysCommand = 0x0112;       // WM_SYSCOMMAND
inline constexpr std::uint32_t kTimer = 0x0113;            // WM_TIMER
inline constexpr std::uint32_t kLButtonDown = 0x0201;      // WM_LBUTTONDOWN
inline constexpr std::uint32_t kLButtonDblClk = 0x0203;    // WM_LBUTTONDBLCLK
inline constexpr std::uint32_t kRButtonDown = 0x0204;      // WM_RBUTTONDOWN
inline constexpr std::uint32_t kUser = 0x0400;             // WM_USER
}  // namespace wm

namespace bn {
inline constexpr std::uint32_t kClicked = 0;  // BN_CLICKED
}  // namespace bn

namespace nm {
inline constexpr std::uint32_t kDblClk = static_cast<std::uint32_t>(-3);  // NM_DBLCLK
}  // namespace nm

class IWindow {
public:
    virtual ~IWindow() = default;

    // The window's handle as a number, for a message that names it (wParam of a command posted
    // to a target program).
    virtual std::uintptr_t HandleValue() const = 0;

    virtual bool IsVisible() = 0;
    virtual void Show(int command) = 0;  // ShowWindow with an sw command
    virtual void SetForeground() = 0;
    // PostMessageW to this window.
    virtual bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Ends the modal run of the dialog with the result.
    virtual void EndDialog(std::intptr_t result) = 0;
    // The mouse cursor in screen coordinates.
    virtual Point CursorPos() = 0;
    // An icon from the current resource module (shared, never destroyed); 0 when it is missing.
    virtual IconHandle LoadAppIcon(std::uint32_t id) = 0;
    // WM_SETICON, big or small.
    virtual void SetIcon(IconHandle icon, bool big) = 0;
    // The dots per inch of the monitor the window is on (96 at 100 %).
    virtual std::uint32_t Dpi() = 0;
    // Moves and sizes the window, in screen pixels, without changing its Z order or activating it.
    virtual void SetBounds(const Rect& bounds) = 0;

    // The window's controls by identifier, as a dialog's: a check box's state (bst::kUnchecked
    // for a control the window does not have), its text (empty without the control), and
    // whether it is shown.
    virtual int IsButtonChecked(int id) = 0;
    virtual void CheckButton(int id, int state) = 0;
    virtual std::u16string ItemText(int id) = 0;
    virtual void ShowItem(int id, bool visible) = 0;

    // Gives the keyboard focus to the dialog's first control with a tab stop (WM_NEXTDLGCTL),
    // where the dialog manager puts it when the dialog starts.
    virtual void FocusFirstTabStop() = 0;
};

}  // namespace platform
