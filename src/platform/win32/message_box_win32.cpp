#include "platform/win32/message_box_win32.h"

#include <utility>

namespace platform {

namespace {

// Where the hook of the box being opened on this thread puts the box's handle.
thread_local HWND* t_opening = nullptr;

// The dialog class of message boxes, as a class atom or by its name.
bool IsDialogClass(LPCWSTR className) {
    if (IS_INTRESOURCE(className)) {
        return reinterpret_cast<ULONG_PTR>(className) == 0x8002;
    }
    return className != nullptr && ::lstrcmpiW(className, L"#32770") == 0;
}

// MessageBoxW gives no handle of its box: the first dialog window that the thread creates
// during the call is the box.
LRESULT CALLBACK RecordBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_opening != nullptr && *t_opening == nullptr) {
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        if (create->lpcs != nullptr && IsDialogClass(create->lpcs->lpszClass)) {
            *t_opening = reinterpret_cast<HWND>(wParam);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int Win32MessageBox::Show(std::u16string_view text, std::u16string_view caption,
                          std::uint32_t style) {
    HWND owner = owner_ != nullptr ? owner_->Handle() : nullptr;
    if (owner != nullptr && !::IsWindow(owner)) {
        owner = nullptr;
    }
    // A box opened from inside another one (nothing of the agent does that) must not lose the
    // outer box's handle.
    HWND outerBox = std::exchange(open_, nullptr);
    HWND* outerOpening = std::exchange(t_opening, &open_);
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, RecordBox, nullptr, ::GetCurrentThreadId());
    const int answer =
        ::MessageBoxW(owner, win32::WString(text).c_str(), win32::WString(caption).c_str(), style);
    if (hook != nullptr) {
        ::UnhookWindowsHookEx(hook);
    }
    t_opening = outerOpening;
    open_ = outerBox;
    return answer;
}

void Win32MessageBox::CloseOpen() {
    if (open_ != nullptr && ::IsWindow(open_)) {
        ::PostMessageW(open_, WM_COMMAND, IDOK, 0);
    }
}

}  // namespace platform
