#pragma once
// The process's ANSI code page: the one place where 8-bit text meets the UTF-16 texts of the
// agent (a program's start command line, the hexadecimal conversion and its messages).
#include <string>
#include <string_view>

namespace platform {

class ICodePage {
public:
    virtual ~ICodePage() = default;
    virtual std::u16string ToUtf16(std::string_view text) const = 0;
    // Characters the code page cannot express become '?', as the system's conversion does.
    virtual std::string FromUtf16(std::u16string_view text) const = 0;
};

// Windows-1252, the ANSI code page of western Windows installations; the default until the
// platform installs the system's own.
const ICodePage& Windows1252CodePage();

// The code page in force; Windows1252CodePage() unless SetAnsiCodePage installed another.
const ICodePage& AnsiCodePage();
// Installs the code page that AnsiCodePage() answers with; nullptr restores the default. The
// object must outlive its use.
void SetAnsiCodePage(const ICodePage* codePage);

}  // namespace platform
