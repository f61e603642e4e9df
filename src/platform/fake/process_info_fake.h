#pragma once
// A process with a given command line and executable path.
#include <algorithm>
#include <string>

#include "platform/process_info.h"

namespace platform {

class FakeProcessInfo final : public IProcessInfo {
public:
    FakeProcessInfo() = default;
    FakeProcessInfo(std::u16string arguments, std::u16string modulePath)
        : commandLine(std::move(arguments)), modulePath(std::move(modulePath)) {}

    std::u16string CommandLineArguments() const override { return commandLine; }

    std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t capacity,
                                 Status* lastError) const override {
        if (failure != kSuccess) {
            *lastError = failure;
            return 0;
        }
        if (capacity == 0) {
            *lastError = kInsufficientBuffer;
            return 0;
        }
        // Like the system: cut to fit, always terminated, and the capacity as the answer.
        std::size_t copied = std::min<std::size_t>(modulePath.size(), capacity - 1);
        std::copy_n(modulePath.begin(), copied, buffer);
        buffer[copied] = u'\0';
        if (modulePath.size() >= capacity) {
            *lastError = kInsufficientBuffer;
            return capacity;
        }
        *lastError = kSuccess;
        return static_cast<std::uint32_t>(copied);
    }

    std::u16string commandLine;
    std::u16string modulePath = u"C:\\Program Files\\Flinkwerk\\prg517u.exe";
    Status failure = kSuccess;  // when set, ModuleFileName fails with it
};

}  // namespace platform
