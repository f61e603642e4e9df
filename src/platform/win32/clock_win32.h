#pragma once
// The local clock over GetLocalTime.
#include "platform/clock.h"

namespace platform {

class Win32Clock final : public IClock {
public:
    std::int64_t LocalSeconds() override;
};

}  // namespace platform
