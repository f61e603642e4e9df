/*
 * Finds and drives windows that belong to other programs. FindByClass or LastActivePopup yields a
 * handle that the caller keeps and passes to the other calls; ProcessId turns it into the number
 * AllowSetForeground takes. The class declares no fields, so nothing is remembered between calls.
 */
#pragma once
// Other programs' windows over FindWindowW, GetLastActivePopup, IsIconic, ShowWindow,
// SetForegroundWindow, BringWindowToTop, GetWindowThreadProcessId, AllowSetForegroundWindow and
// PostMessageW.
#include "platform/target_windows.h"

namespace platform {

class Win32TargetWindows final : public ITargetWindows {
public:
    WindowHandle FindByClass(std::u16string_view className) override;
    WindowHandle LastActivePopup(WindowHandle window) override;
    bool IsMinimized(WindowHandle window) override;
    void Restore(WindowHandle window) override;
    bool SetForeground(WindowHandle window) override;
    bool BringToTop(WindowHandle window) override;
    std::uint32_t ProcessId(WindowHandle window) override;
    bool AllowSetForeground(std::uint32_t processId) override;
    bool Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
              std::intptr_t lParam) override;
};

}  // namespace platform
