#include "ui/win32/message_filter_win32.h"

#include "ui/MessageFilter.h"

namespace {

LRESULT CALLBACK FilterPosted(int code, WPARAM removal, LPARAM lParam) {
    if (code == HC_ACTION) {
        // A message only looked at (PM_NOREMOVE) comes by again when it is taken; it is refused
        // both times.
        auto* message = reinterpret_cast<MSG*>(lParam);
        if (!ui::MayActOn(message->message, ui::Arrival::kPosted)) {
            message->message = WM_NULL;
            message->wParam = 0;
            message->lParam = 0;
        }
    }
    return ::CallNextHookEx(nullptr, code, removal, lParam);
}

}  // namespace

ThreadMessageFilter::ThreadMessageFilter()
    : hook_(::SetWindowsHookExW(WH_GETMESSAGE, FilterPosted, nullptr, ::GetCurrentThreadId())) {}

ThreadMessageFilter::~ThreadMessageFilter() {
    if (hook_ != nullptr) {
        ::UnhookWindowsHookEx(hook_);
    }
}

bool MayActOnArrivedMessage(UINT message) {
    const ui::Arrival arrival = ::InSendMessageEx(nullptr) == ISMEX_NOSEND
                                    ? ui::Arrival::kSentByOwnThread
                                    : ui::Arrival::kSentByOtherThread;
    return ui::MayActOn(message, arrival);
}
