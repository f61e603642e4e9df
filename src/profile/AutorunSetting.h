#pragma once
// The user's switch for the automatic start at logon ("Settings"/"Autorun" of the profile), as the
// properties dialog reads and writes it. The application object implements it.
#include <cstdint>

class IAutorunSetting {
public:
    virtual ~IAutorunSetting() = default;
    // 0: an automatic start at logon does not run the agent; missing counts as 1.
    virtual std::uint32_t GetAutorunSetting() = 0;
    // Stores 1 (`on` non-zero) or 0; false when the write failed.
    virtual bool SetAutorunSetting(int on) = 0;
};
