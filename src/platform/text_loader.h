#pragma once
// The texts port: texts by number from the current resource source. The agent's loader (over the
// modules port, in lang/) reports a missing text itself and answers with an empty text, so a
// caller never has to handle a failure.
#include <cstdint>
#include <string>

namespace platform {

class ITextLoader {
public:
    virtual ~ITextLoader() = default;
    virtual std::u16string LoadText(std::uint32_t id) = 0;
};

}  // namespace platform
