#pragma once
#include "platform/codepage.h"

namespace platform {

// The system's ANSI code page (CP_ACP).
class Win32AnsiCodePage final : public ICodePage {
public:
    std::u16string ToUtf16(std::string_view text) const override;
    std::string FromUtf16(std::u16string_view text) const override;
};

}  // namespace platform
