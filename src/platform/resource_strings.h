#pragma once
// Strings of the current resource module, read directly: a missing string is an empty text,
// and nothing is shown to the user.
#include <cstdint>
#include <string>

namespace platform {

class IResourceStrings {
public:
    virtual ~IResourceStrings() = default;
    virtual std::u16string LoadStringResource(std::uint32_t id) = 0;
};

}  // namespace platform
