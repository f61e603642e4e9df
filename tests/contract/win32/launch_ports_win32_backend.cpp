/*
 * Runs three contracts, for the clock, process start and target windows, against the real Win32
 * adapters. The process rig supplies command lines that start, that name a missing file or folder,
 * or that name a file which is no program. The window rig creates real windows on the test's own
 * thread and reads their messages straight from that thread's queue. Both rigs take away what they
 * made, and the window rig has to do so in a fixed order. One backend value holds the factories
 * for all three suites.
 */
#include "contract/launch_ports_contract.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/process_start_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/target_windows_win32.h"
#include "platform/win32/win32.h"

#include <map>
#include <string>

namespace {

using platform::WindowHandle;
using platform::win32::U16;
using platform::win32::W;

std::u16string TempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns the path with a closing backslash, so callers append a file name
    // directly.
    return U16(temp);
}

// A file that is not a program, under a program's name; removed at the end.
struct Win32ProcessStartRig final : ProcessStartRig {
    Win32ProcessStartRig() {
        notAProgram = TempFolder() + u"fw_not_a_program.exe";
        // CREATE_ALWAYS overwrites a file left behind by a run that did not reach the destructor.
        HANDLE file = ::CreateFileW(W(notAProgram), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            // The 16 bytes are the 14 characters of the text plus the line end, without the
            // terminating null.
            DWORD written = 0;
            ::WriteFile(file, "just some text\r\n", 16, &written, nullptr);
            ::CloseHandle(file);
        }
    }
    ~Win32ProcessStartRig() override { ::DeleteFileW(W(notAProgram)); }

    platform::IProcessStart& Start() override { return start; }
    std::u16string StartsCommand() override {
        // Built by appending: GCC 12 warns falsely about a chain of + on a short literal.
        std::u16string line(1, u'"');
        // The quotes keep the path together if it holds a space. The line comes out like
        // "C:\Windows\system32\cmd.exe" /c exit, and cmd ends as soon as it has run exit.
        line.append(StartsProgram());
        line.append(u"\" /c exit");
        return line;
    }
    std::u16string StartsProgram() override {
        wchar_t system[MAX_PATH + 1] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        // Unlike the temporary folder, the system folder comes back without a closing backslash,
        // so one is added here.
        return U16(system) + u"\\cmd.exe";
    }
    std::u16string MissingFileProgram() override {
        return TempFolder() + u"fw_missing_program.exe";
    }
    std::u16string MissingFileCommand() override {
        return TempFolder() + u"fw_missing_program.exe /x";
    }
    std::u16string MissingFolderCommand() override {
        // Here the folder is missing too, which Windows reports with a different error than a
        // missing file in an existing folder.
        return TempFolder() + u"fw_no_such_folder\\tool.exe";
    }
    std::u16string NotAProgramCommand() override { return notAProgram; }
    bool IsWine() override {
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }

    std::u16string notAProgram;
    platform::Win32ProcessStart start;
};

// Hidden top-level windows of this thread, each class registered on first use.
struct Win32TargetWindowsRig final : TargetWindowsRig {
    ~Win32TargetWindowsRig() override {
        // The windows have to go first: UnregisterClassW fails while a window of the class still
        // exists.
        windows.clear();
        for (const auto& [name, atom] : classes) {
            ::UnregisterClassW(W(name), ::GetModuleHandleW(nullptr));
        }
    }
    platform::ITargetWindows& Windows() override { return adapter; }
    WindowHandle Create(std::u16string_view className) override {
        const std::u16string name(className);
        // A second RegisterClassExW for the same name would fail, so the map remembers what this
        // rig has registered and later windows reuse the class.
        if (classes.count(name) == 0) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = ::DefWindowProcW;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = W(name);
            classes[name] = ::RegisterClassExW(&wc);
        }
        // Without WS_VISIBLE the window stays hidden.
        HWND window =
            ::CreateWindowExW(0, W(name), L"contract target", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        const auto handle = reinterpret_cast<WindowHandle>(window);
        // The map owns the window from here on; the caller gets only the handle, which is also the
        // key that Destroy looks up.
        windows[handle].Reset(window);
        return handle;
    }
    void Minimize(WindowHandle window) override {
        ::ShowWindow(reinterpret_cast<HWND>(window), SW_SHOWMINNOACTIVE);
    }
    // Erasing the entry destroys the window through its ScopedWindow, so the destructor does not
    // meet it again.
    void Destroy(WindowHandle window) override { windows.erase(window); }
    std::uint32_t ProcessId() override { return ::GetCurrentProcessId(); }
    std::optional<std::pair<std::uintptr_t, std::intptr_t>> Received(
        WindowHandle window, std::uint32_t message) override {
        MSG msg{};
        // With the same number as lower and upper bound, only this message is taken and others
        // stay queued. PeekMessageW sees only windows of the calling thread, so this must run on
        // the thread that called Create.
        if (!::PeekMessageW(&msg, reinterpret_cast<HWND>(window), message, message, PM_REMOVE)) {
            return std::nullopt;
        }
        return std::make_pair(static_cast<std::uintptr_t>(msg.wParam),
                              static_cast<std::intptr_t>(msg.lParam));
    }

    std::map<std::u16string, ATOM> classes;
    std::map<WindowHandle, platform::win32::ScopedWindow> windows;
    platform::Win32TargetWindows adapter;
};

// The factories make, in this order, the clock, the process start rig and the target windows rig;
// the suites below share the one value.
const LaunchPortsBackend kWin32{"Win32", [] { return std::make_unique<platform::Win32Clock>(); },
                                [] { return std::make_unique<Win32ProcessStartRig>(); },
                                [] { return std::make_unique<Win32TargetWindowsRig>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, ClockContract, ::testing::Values(kWin32), LaunchPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Win32, ProcessStartContract, ::testing::Values(kWin32),
                         LaunchPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Win32, TargetWindowsContract, ::testing::Values(kWin32),
                         LaunchPortsBackendName);
