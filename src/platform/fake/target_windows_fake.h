#pragma once
// A table of other programs' windows: each with its class, process, popup and minimised state;
// a window may appear only after a number of waits, as a program that is still starting. Every
// call that changes something is logged in order, with the window's handle in decimal.
#include <string>
#include <vector>

#include "platform/target_windows.h"

namespace platform {

struct FakeTargetWindow {
    WindowHandle handle = kNoWindow;
    std::u16string className;
    std::uint32_t processId = 0;
    bool minimized = false;
    WindowHandle popup = kNoWindow;  // last active popup; none: the window itself
    int appearsAfterWaits = 0;       // exists once that many waits have passed
};

class FakeTargetWindows final : public ITargetWindows {
public:
    struct Posted {
        WindowHandle window;
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        friend bool operator==(const Posted&, const Posted&) = default;
    };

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

    // --- Set-up and inspection ---

    // Adds a window and answers its handle.
    WindowHandle Add(std::u16string className, std::uint32_t processId = 0,
                     int appearsAfterWaits = 0);
    FakeTargetWindow* Window(WindowHandle handle);
    // The window is destroyed.
    void Remove(WindowHandle handle);
    // One wait of the launcher has passed (hook it to the timers' sleep).
    void Wait() { ++waits; }

    std::vector<FakeTargetWindow> windows;
    int waits = 0;
    int finds = 0;
    bool refuseForeground = false;
    bool refusePost = false;
    std::vector<std::string> log;  // "foreground 101", "top 101", "restore 101", "allow 4000"
    std::vector<Posted> posted;

private:
    const FakeTargetWindow* Existing(WindowHandle handle) const;
    WindowHandle next_ = 101;
};

}  // namespace platform
