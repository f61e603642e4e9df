// Bringing a target forward never waits on the target: its window belongs to another program,
// whose thread may hang, and the agent's window thread must not hang with it.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/target_windows_win32.h"
#include "support/window_probe.h"

namespace {

TEST(TargetWindowsWin32, AHungProgramsWindowIsRestoredAndRaisedWithoutWaitingForIt) {
    platform::win32::ScopedKernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> answering{false};
    // A minimised window whose thread then stops taking its messages, as a hung program's.
    std::thread owner([&] {
        HWND hwnd = ::CreateWindowExW(0, L"STATIC", L"hung target", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                                      100, nullptr, nullptr, nullptr, nullptr);
        ::ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        window = hwnd;
        ::WaitForSingleObject(release.Get(), 60000);
        answering = true;
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
        ::DestroyWindow(hwnd);
    });
    ASSERT_TRUE(probe::WaitFor([&] { return window.load() != nullptr; }));

    platform::Win32TargetWindows targets;
    const auto handle = reinterpret_cast<platform::WindowHandle>(window.load());
    EXPECT_TRUE(targets.IsMinimized(handle));
    targets.Restore(handle);
    targets.BringToTop(handle);
    EXPECT_FALSE(answering.load()) << "a call waited until the hung thread answered again";

    ::SetEvent(release.Get());
    owner.join();
}

}  // namespace
