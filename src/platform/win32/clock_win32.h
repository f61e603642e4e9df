#pragma once
// The local clock over GetLocalTime, the elapsed time over GetTickCount64.
#include "platform/clock.h"

namespace platform {

class Win32Clock final : public IClock {
public:
    std::int64_t LocalSeconds() override;
    std::uint64_t ElapsedMilliseconds() override;
};

}  // namespace platform
