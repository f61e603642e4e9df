#pragma once
// Two clocks. The local wall clock at one-second resolution is not monotonic: it goes back when
// the user sets the clock back, when daylight saving time ends or when a time sync corrects it.
// The elapsed-time clock only goes forward, so that a deadline holds whatever the wall clock does.
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // The current local time (GetLocalTime) in whole seconds since 1 January 1601, the
    // milliseconds dropped.
    virtual std::int64_t LocalSeconds() = 0;
    // Milliseconds since the system started (GetTickCount64): never goes back.
    virtual std::uint64_t ElapsedMilliseconds() = 0;
};

}  // namespace platform
