#pragma once
// The port of a standard output stream of a console program. A console takes UTF-16 text
// directly (WriteConsoleW), so that names in any language show; a file or pipe takes bytes.
#include <string_view>

namespace platform {

class IStandardStream {
public:
    virtual ~IStandardStream() = default;
    // True when the stream is a console window, false when it is redirected (a file, a pipe, the
    // null device) or missing.
    virtual bool IsConsole() = 0;
    // WriteConsoleW: the whole text; false when it could not be written.
    virtual bool WriteConsoleText(std::u16string_view text) = 0;
    // WriteFile: all of the bytes; false when they could not be written.
    virtual bool WriteBytes(std::string_view bytes) = 0;
};

}  // namespace platform
