#pragma once
// The running process over the system's answers.
#include <string>

#include "platform/process_info.h"

namespace platform {

class Win32ProcessInfo final : public IProcessInfo {
public:
    // `arguments` is what the entry point received after the program name; the runtime has
    // already split it from the command line by the system's quoting rules.
    explicit Win32ProcessInfo(const wchar_t* arguments);

    std::u16string CommandLineArguments() const override { return arguments_; }
    std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t capacity,
                                 Status* lastError) const override;

private:
    std::u16string arguments_;
};

}  // namespace platform
