#pragma once
// What the running process knows about itself: how it was called and where its file lies.
#include <cstdint>
#include <string>

#include "platform/status.h"

namespace platform {

class IProcessInfo {
public:
    virtual ~IProcessInfo() = default;

    // The command line after the program name, as the program's entry point receives it.
    virtual std::u16string CommandLineArguments() const = 0;

    // GetModuleFileNameW for the executable itself. Copies the full path and a terminating zero
    // into `buffer` (capacity in characters) and answers the path's length. A path that does not
    // fit is cut short: the answer is then `capacity`, `lastError` is kInsufficientBuffer and
    // the buffer holds no usable path. 0 on failure.
    virtual std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t capacity,
                                         Status* lastError) const = 0;
};

}  // namespace platform
