#include <chrono>
#include <exception>

#include "contract/worker_contract.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/worker_win32.h"

namespace {

// Numbers from WM_APP up are left to applications, so no system message can be taken for this one.
constexpr UINT kDoneMessage = WM_APP + 1;
constexpr wchar_t kClassName[] = L"FlinkwerkWorkerContract";

// A message-only window plays the main window: its procedure hands the worker's message to
// RunCompleted, as the agent's window does, and keeps what that throws.
struct Win32WorkerRig final : WorkerRig {
    Win32WorkerRig() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        // The class stays registered after a rig has gone. For a later rig in the same program
        // RegisterClassW fails, and its window uses the first registration, which names the same
        // procedure.
        windowClass.lpszClassName = kClassName;
        ::RegisterClassW(&windowClass);
        handle.Reset(::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       ::GetModuleHandleW(nullptr), nullptr));
        ::SetWindowLongPtrW(handle.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window.Attach(handle.Get());
    }
    // Stopping here, before any member is destroyed, means the worker is told to stop while the
    // window and failures still exist.
    ~Win32WorkerRig() override { worker.Stop(30000); }

    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Messages sent during CreateWindowExW arrive before the user data is set, so self is null
        // for them and they go to DefWindowProcW.
        auto* self = reinterpret_cast<Win32WorkerRig*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == kDoneMessage && self != nullptr) {
            // An exception must not travel out through the system's dispatch code, so its text is
            // kept here instead.
            try {
                self->worker.RunCompleted();
            } catch (const std::exception& error) {
                self->failures.push_back(error.what());
            }
            return 0;
        }
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    platform::IWorker& Worker() override { return worker; }
    bool DeliverUntil(const std::function<bool()>& done) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A condition that never holds still gives the worker a moment to do what it would.
        const auto least = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (;;) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::DispatchMessageW(&message);
            }
            if (done()) {
                return true;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= end || (now >= least && !done() && stopped())) {
                return false;
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    const std::vector<std::string>& Failures() override { return failures; }
    bool BeginWork(const std::function<bool()>& begun) override { return DeliverUntil(begun); }
    bool stopped() { return worker.StopToken().stop_requested(); }

    platform::win32::ScopedWindow handle;
    platform::Win32Window window{::GetModuleHandleW(nullptr)};
    platform::Win32Worker worker{window, kDoneMessage};
    std::vector<std::string> failures;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, WorkerContract,
                         ::testing::Values(WorkerBackend{
                             "Win32", [] { return std::make_unique<Win32WorkerRig>(); }}),
                         WorkerBackendName);
