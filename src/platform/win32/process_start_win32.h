#pragma once
// Program start over CreateProcessW, with the command line as WinExec would hand it over, or
// with the program named explicitly.
#include "platform/process_start.h"

namespace platform {

class Win32ProcessStart final : public IProcessStart {
public:
    Status Start(std::u16string_view application, std::u16string_view commandLine,
                 std::uint32_t* processId) override;
};

}  // namespace platform
