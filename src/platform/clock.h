#pragma once
// The local wall clock at one-second resolution. It is not monotonic: it goes back when the user
// sets the clock back, when daylight saving time ends or when a time sync corrects it.
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    // The current local time (GetLocalTime) in whole seconds since 1 January 1601, the
    // milliseconds dropped.
    virtual std::int64_t LocalSeconds() = 0;
};

}  // namespace platform
