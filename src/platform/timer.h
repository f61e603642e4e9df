#pragma once
// Window timers of the main window. The window thread never sleeps: whatever waits (a started
// program's window, the moment after a double-click) waits in steps of a timer.
#include <cstdint>

namespace platform {

class ITimers {
public:
    virtual ~ITimers() = default;
    // SetTimer on the main window: the timer's identifier, 0 when it failed.
    virtual std::uintptr_t Set(std::uintptr_t id, std::uint32_t milliseconds) = 0;
    virtual bool Kill(std::uintptr_t id) = 0;
};

}  // namespace platform
