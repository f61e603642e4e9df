#pragma once
// The code page port over the system's conversions.
#include "platform/codepage.h"

namespace platform {

// The system's ANSI code page (CP_ACP), or a fixed one where a test needs to know which.
class Win32AnsiCodePage final : public ICodePage {
public:
    Win32AnsiCodePage();
    explicit Win32AnsiCodePage(unsigned codePage) : codePage_(codePage) {}

    std::u16string ToUtf16(std::string_view text) const override;
    std::string FromUtf16(std::u16string_view text) const override;

private:
    unsigned codePage_;
};

}  // namespace platform
