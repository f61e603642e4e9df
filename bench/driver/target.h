#pragma once
// The target application of the event figure, played by this program: a window of the entry's
// class on a thread of its own, which notes when a command arrives and gives the atom back as a
// target does (to the window in wParam, or deletes it itself when wParam names none).
#include <string>
#include <thread>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace bench {

class TargetWindow {
public:
    explicit TargetWindow(std::wstring className);
    ~TargetWindow();
    TargetWindow(const TargetWindow&) = delete;
    TargetWindow& operator=(const TargetWindow&) = delete;

    bool Created() const { return window_ != nullptr; }
    // Forgets the last command; call before the event whose command is awaited.
    void Arm();
    // Waits for the command after Arm(); its arrival time (bench::Now()) and text. False on
    // time-out.
    bool WaitForCommand(DWORD milliseconds, double* arrival, std::wstring* command);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Run(HANDLE ready);

    std::wstring className_;
    platform::win32::ScopedKernelHandle received_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    double arrival_ = 0;
    std::wstring command_;
    std::thread thread_;
};

}  // namespace bench
