#pragma once
// The windows of other programs, as the launcher needs them: find an application's main window
// by its class, bring it (and a dialog it shows) to the front, and post it a message.
#include <cstdint>
#include <string_view>

namespace platform {

// A window of any process; 0 is none.
using WindowHandle = std::uintptr_t;
inline constexpr WindowHandle kNoWindow = 0;

class ITargetWindows {
public:
    virtual ~ITargetWindows() = default;
    // FindWindowW: a top-level window of the class, whatever its title; kNoWindow when none.
    virtual WindowHandle FindByClass(std::u16string_view className) = 0;
    // GetLastActivePopup: the window itself when it has no popup (or the window is gone).
    virtual WindowHandle LastActivePopup(WindowHandle window) = 0;
    // IsIconic.
    virtual bool IsMinimized(WindowHandle window) = 0;
    // ShowWindow with SW_RESTORE.
    virtual void Restore(WindowHandle window) = 0;
    // SetForegroundWindow; the system may refuse it (foreground lock): false then.
    virtual bool SetForeground(WindowHandle window) = 0;
    // BringWindowToTop.
    virtual bool BringToTop(WindowHandle window) = 0;
    // GetWindowThreadProcessId: the id of the window's process, 0 when the window is gone.
    virtual std::uint32_t ProcessId(WindowHandle window) = 0;
    // AllowSetForegroundWindow: lets that process take the foreground itself.
    virtual bool AllowSetForeground(std::uint32_t processId) = 0;
    // PostMessageW; false when the window is gone or its queue is full.
    virtual bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                      std::intptr_t lParam) = 0;
};

}  // namespace platform
