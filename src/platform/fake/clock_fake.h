#pragma once
// Clocks that stand still until a test sets or advances them.
#include "platform/clock.h"

namespace platform {

class FakeClock final : public IClock {
public:
    std::int64_t LocalSeconds() override { return seconds; }
    std::uint64_t ElapsedMilliseconds() override { return elapsed; }
    // The wall clock moves by `delta` seconds; time passes only when it moves forward (a clock
    // put back passes no time).
    void Advance(std::int64_t delta) {
        seconds += delta;
        if (delta > 0) {
            elapsed += static_cast<std::uint64_t>(delta) * 1000;
        }
    }
    // 1 June 2026 12:00:00, counted from 1601 as the system counts.
    std::int64_t seconds = 13'424'788'800;
    std::uint64_t elapsed = 1'000'000;
};

}  // namespace platform
