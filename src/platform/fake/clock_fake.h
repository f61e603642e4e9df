#pragma once
// A local clock that stands still until a test sets or advances it.
#include "platform/clock.h"

namespace platform {

class FakeClock final : public IClock {
public:
    std::int64_t LocalSeconds() override { return seconds; }
    void Advance(std::int64_t delta) { seconds += delta; }

    // 1 June 2026 12:00:00, counted from 1601 as the system counts.
    std::int64_t seconds = 13'424'788'800;
};

}  // namespace platform
