#pragma once
// Starts the built prg517u.exe as a child process and watches it from outside, as the system,
// an installer or a target program would.
#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"

namespace e2e {

// Folder of the running test program; the agent and its modules are built beside it.
std::wstring BuildFolder();
std::wstring AgentPath();

class AgentProcess {
public:
    // Starts the agent with the given command-line arguments (after the program name).
    explicit AgentProcess(const std::wstring& arguments);
    ~AgentProcess();  // a process still running at the end of a test is terminated

    bool Started() const { return process_.IsValid(); }
    DWORD Id() const { return id_; }
    HANDLE Handle() const { return process_.Get(); }
    // Waits for the end; false on time-out.
    bool WaitForExit(DWORD milliseconds);
    DWORD ExitCode() const;
    // The system's error of the last failed attempt to create the process (0 when none failed).
    DWORD StartError() const { return startError_; }

private:
    platform::win32::ScopedKernelHandle process_;
    DWORD id_ = 0;
    DWORD startError_ = 0;
};

// Saves a picture of the window under build/windows/screenshots/ (a 24-bit bitmap file); false
// when the window has no rectangle or the file cannot be written.
bool SaveWindowScreenshot(HWND window, const std::wstring& name);
// The same for an area of the screen.
bool SaveScreenshot(const RECT& area, const std::wstring& name);

// Runs the agent to its end and answers its exit code; 0xFFFFFFFF when it did not start and
// 0xFFFFFFFE when it was still running after the time-out (it is then terminated).
DWORD RunAgent(const std::wstring& arguments, DWORD timeoutMilliseconds = 30000);

// The first visible message box (dialog class "#32770") of the process, waited for up to the
// time-out; null when none appeared.
HWND WaitForMessageBox(DWORD processId, DWORD timeoutMilliseconds);
// The visible message box of the process at this moment; null when none is open.
HWND FindMessageBox(DWORD processId);
// The texts of the static controls of a dialog (a message box shows its text in one).
std::vector<std::wstring> StaticTexts(HWND dialog);

// Waits until the agent runs: its main window exists and no message box of it is open. Answers
// an empty text when it does, otherwise what it does instead (a box and its text, its end, or
// nothing within the time-out), for the failure message of the test.
std::wstring WaitUntilRunning(AgentProcess& agent, DWORD timeoutMilliseconds = 30000);

}  // namespace e2e
