/*
 * Gives the local wall clock as whole seconds since the start of 1601, 0 when it cannot be
 * converted, and a separate count since system start that clock changes do not move.
 */
#include "platform/win32/clock_win32.h"

#include "platform/win32/win32.h"

namespace platform {

std::int64_t Win32Clock::LocalSeconds() {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    local.wMilliseconds = 0;
    FILETIME counted{};
    if (!::SystemTimeToFileTime(&local, &counted)) {
        return 0;
    }
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(counted.dwHighDateTime) << 32) | counted.dwLowDateTime;
    // A tick is 100 nanoseconds.
    return static_cast<std::int64_t>(ticks / 10'000'000);
}

std::uint64_t Win32Clock::ElapsedMilliseconds() {
    return ::GetTickCount64();
}

}  // namespace platform
