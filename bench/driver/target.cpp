/*
 * Runs a window on a thread of its own and hands the command it receives to the thread that waits
 * for it. The constructor starts Run and waits up to ten seconds for the window; Procedure then
 * stores time and text and sets received_, on which WaitForCommand waits and which Arm resets. The
 * stored fields have no lock: they are written before the event is set and read after the wait, so
 * only one command may be under way between Arm and WaitForCommand.
 */
#include "target.h"

#include "clock.h"

namespace bench {

namespace {
constexpr UINT kCommandMessage = WM_USER + 1;
constexpr UINT kAnswerMessage = WM_USER + 2;
}  // namespace

TargetWindow::TargetWindow(std::wstring className)
    : className_(std::move(className)), received_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    platform::win32::ScopedKernelHandle ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    thread_ = std::thread([this, event = ready.Get()] { Run(event); });
    ::WaitForSingleObject(ready.Get(), 10000);
}

TargetWindow::~TargetWindow() {
    if (threadId_ != 0) {
        ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    }
    if (thread_.joinable()) {
        // Run and Procedure use the members, so the thread must have ended before they are
        // destroyed.
        thread_.join();
    }
}

void TargetWindow::Run(HANDLE ready) {
    threadId_ = ::GetCurrentThreadId();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    ::RegisterClassW(&windowClass);
    // Created here because a window's messages go to the queue of the thread that made it, and
    // only that thread can destroy it.
    window_ = ::CreateWindowExW(0, className_.c_str(), L"bench target", WS_OVERLAPPEDWINDOW, 0, 0,
                                200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window_) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The message queue exists now: the quit message of the destructor cannot be lost.
    ::SetEvent(ready);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    if (window_) {
        ::DestroyWindow(window_);
    }
    ::UnregisterClassW(className_.c_str(), windowClass.hInstance);
}

LRESULT CALLBACK TargetWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until Run has stored the pointer, so the messages sent during creation go to the
    // default procedure.
    auto* self = reinterpret_cast<TargetWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message != kCommandMessage || self == nullptr) {
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    // Taken first, so that the atom handling below does not count towards the arrival time.
    const double arrival = Now();
    const auto atom = static_cast<ATOM>(lParam & 0xFFFF);
    wchar_t text[512] = {};
    // The text is read before the atom is given back or deleted, since the name may be gone
    // afterwards.
    const UINT length = ::GlobalGetAtomNameW(atom, text, 512);
    if (wParam != 0) {
        ::PostMessageW(reinterpret_cast<HWND>(wParam), kAnswerMessage, 0, lParam);
    } else {
        ::GlobalDeleteAtom(atom);
    }
    self->arrival_ = arrival;
    self->command_.assign(text, length);
    ::SetEvent(self->received_.Get());
    return 0;
}

void TargetWindow::Arm() {
    ::ResetEvent(received_.Get());
}

bool TargetWindow::WaitForCommand(DWORD milliseconds, double* arrival, std::wstring* command) {
    // The event is manual-reset: without a new Arm(), a second call returns the same command at
    // once.
    if (::WaitForSingleObject(received_.Get(), milliseconds) != WAIT_OBJECT_0) {
        return false;
    }
    *arrival = arrival_;
    *command = command_;
    return true;
}

}  // namespace bench
