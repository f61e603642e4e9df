/*
 * Starts a program with CreateProcessW and hands back its process id, without waiting for the
 * program or keeping a handle to it.
 */
#include "platform/win32/process_start_win32.h"

#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace platform {

Status Win32ProcessStart::Start(std::u16string_view application, std::u16string_view commandLine,
                                std::uint32_t* processId) {
    const std::wstring program(application.begin(), application.end());
    // CreateProcessW may write into the command line, so it gets a copy of its own.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    // With an empty command line this terminator is the sole element, so line.data() still points
    // at a valid string.
    line.push_back(L'\0');
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    // An empty application passes null, and the system then takes the program from the first word
    // of the command line.
    if (!::CreateProcessW(program.empty() ? nullptr : program.c_str(), line.data(), nullptr,
                          nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return static_cast<Status>(::GetLastError());
    }
    // Both handles belong to the caller of CreateProcessW; closing them does not end the started
    // program.
    win32::ScopedKernelHandle process(started.hProcess);
    win32::ScopedKernelHandle thread(started.hThread);
    *processId = started.dwProcessId;
    return kSuccess;
}

}  // namespace platform
