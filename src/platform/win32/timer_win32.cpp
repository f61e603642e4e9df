/*
 * Starts and kills timers on the attached window; without a callback, ticks arrive as WM_TIMER
 * messages.
 */
#include "platform/win32/timer_win32.h"

namespace platform {

std::uintptr_t Win32Timers::Set(std::uintptr_t id, std::uint32_t milliseconds) {
    return ::SetTimer(window_.Handle(), id, milliseconds, nullptr);
}

bool Win32Timers::Kill(std::uintptr_t id) {
    return ::KillTimer(window_.Handle(), id) != FALSE;
}

}  // namespace platform
