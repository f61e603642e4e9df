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

// The sent message that the thread's window procedure is about to get, as the system told the
// call hook just before the call: who sent it. Kept only for the messages the rule concerns.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool byOwnThread = false;
    bool known = false;
};
thread_local SentMessage lastSent;

LRESULT CALLBACK NoteSender(int code, WPARAM sentByOwnThread, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (ui::OnlyFromOwnThread(call->message)) {
            lastSent = SentMessage{call->hwnd,   call->message,        call->wParam,
                                   call->lParam, sentByOwnThread != 0, true};
        }
    }
    return ::CallNextHookEx(nullptr, code, sentByOwnThread, lParam);
}

}  // namespace

ThreadMessageFilter::ThreadMessageFilter()
    : hook_(::SetWindowsHookExW(WH_GETMESSAGE, FilterPosted, nullptr, ::GetCurrentThreadId())),
      senderHook_(
          ::SetWindowsHookExW(WH_CALLWNDPROC, NoteSender, nullptr, ::GetCurrentThreadId())) {}

ThreadMessageFilter::~ThreadMessageFilter() {
    if (senderHook_ != nullptr) {
        ::UnhookWindowsHookEx(senderHook_);
    }
    if (hook_ != nullptr) {
        ::UnhookWindowsHookEx(hook_);
    }
    lastSent = SentMessage{};
}

bool MayActOnArrivedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ui::Arrival arrival = ui::Arrival::kSentByOwnThread;
    if (::InSendMessageEx(nullptr) != ISMEX_NOSEND) {
        // The system answers for the whole thread: also a message that the thread sends itself
        // while it handles one from another thread (a control asking its dialog to draw a line)
        // counts as sent. The call hook saw this very message and knows better; without its
        // word the message counts as another thread's.
        const SentMessage& seen = lastSent;
        const bool ownSend = seen.known && seen.byOwnThread && seen.window == window &&
                             seen.message == message && seen.wParam == wParam &&
                             seen.lParam == lParam;
        arrival = ownSend ? ui::Arrival::kSentByOwnThread : ui::Arrival::kSentByOtherThread;
    }
    if (lastSent.known && lastSent.window == window && lastSent.message == message) {
        lastSent.known = false;  // one word for one call
    }
    return ui::MayActOn(message, arrival);
}
