#pragma once
// A program of the build folder started for a measurement, and ended afterwards: the agent
// through its stop signal, the bare program through WM_CLOSE to its window.
#include <string>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace bench {

// Folder of this program, with its final backslash: the agent is built beside it.
std::wstring BuildFolder();

class Child {
public:
    // Starts BuildFolder() + program with the arguments; Started() tells whether it did.
    Child(const std::wstring& program, const std::wstring& arguments);
    ~Child();  // a child still running is terminated
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return process_.IsValid(); }
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    bool Running() const;
    // Waits for the end; false on time-out.
    bool WaitForExit(DWORD milliseconds);

private:
    platform::win32::ScopedKernelHandle process_;
    DWORD id_ = 0;
};

// The agent's stop signal, as "prg517u.exe kill" sets it.
void SignalAgentStop();

// The first top-level window of the class that belongs to the process; null when none.
HWND FindWindowOf(const wchar_t* className, DWORD processId);

// Whether the window has its icon in the notification area: the shell fails a change of an icon
// it does not have.
bool TrayIconExists(HWND owner, UINT id);

}  // namespace bench
