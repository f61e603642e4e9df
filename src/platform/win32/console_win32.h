#pragma once
// A standard stream of the process (output or error) over GetStdHandle, WriteConsoleW and
// WriteFile.
#include "platform/console.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32StandardStream final : public IStandardStream {
public:
    // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit Win32StandardStream(DWORD which);

    // A character device that answers GetConsoleMode: a console, not the null device.
    bool IsConsole() override;
    bool WriteConsoleText(std::u16string_view text) override;
    bool WriteBytes(std::string_view bytes) override;

private:
    HANDLE handle_;  // the process's own: not closed here
};

}  // namespace platform
