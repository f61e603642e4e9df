#pragma once
// Window timers of the main window, and waiting on the user-interface thread.
#include <cstdint>

namespace platform {

class ITimers {
public:
    virtual ~ITimers() = default;
    // SetTimer on the main window: the timer's identifier, 0 when it failed.
    virtual std::uintptr_t Set(std::uintptr_t id, std::uint32_t milliseconds) = 0;
    virtual bool Kill(std::uintptr_t id) = 0;
    // Blocks the thread; no message is handled meanwhile.
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

}  // namespace platform
