#pragma once
// The timer port over SetTimer and KillTimer on one window.
#include "platform/timer.h"
#include "platform/win32/window_win32.h"

namespace platform {

class Win32Timers final : public ITimers {
public:
    explicit Win32Timers(const Win32Window& window) : window_(window) {}

    std::uintptr_t Set(std::uintptr_t id, std::uint32_t milliseconds) override;
    bool Kill(std::uintptr_t id) override;

private:
    const Win32Window& window_;
};

}  // namespace platform
