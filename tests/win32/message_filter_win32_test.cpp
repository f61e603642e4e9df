// Who sent a message, as the window procedures of the agent's thread learn it: a notification
// that another thread sends is refused, the same notification that the thread sends itself is
// acted on, also while the thread handles a message from another thread (as when a control
// draws its lines during such a message), and a posted one never arrives.
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"
#include "ui/win32/message_filter_win32.h"

using platform::win32::ScopedWindow;

namespace {

constexpr UINT kSendNotifyToSelf = WM_APP + 1;  // asks the window to send itself a WM_NOTIFY

// The answers of the window procedure, in order: 'A' acted on, 'R' refused.
thread_local std::string* answers = nullptr;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY || message == WM_DRAWITEM) {
        if (answers != nullptr) {
            answers->push_back(MayActOnArrivedMessage(window, message, wParam, lParam) ? 'A' : 'R');
        }
        return 0;
    }
    if (message == kSendNotifyToSelf) {
        NMHDR header{window, 1, 0};
        ::SendMessageW(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
        DRAWITEMSTRUCT item{};
        ::SendMessageW(window, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item));
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

class MessageFilterWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"FwMessageFilterTest";
        ::RegisterClassW(&windowClass);
        window_.Reset(::CreateWindowExW(0, L"FwMessageFilterTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                        nullptr, windowClass.hInstance, nullptr));
        ASSERT_TRUE(window_);
        answers = &answers_;
    }
    void TearDown() override { answers = nullptr; }

    // Runs `send` on another thread while this thread takes its messages, until it is done.
    void FromAnotherThread(const std::function<void(HWND)>& send) {
        HWND window = window_.Get();
        const DWORD self = ::GetCurrentThreadId();
        std::thread other([&] {
            send(window);
            ::PostThreadMessageW(self, WM_NULL, 0, 0);
        });
        MSG message{};
        while (answers_.size() < expected_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::DispatchMessageW(&message);
        }
        other.join();
        // What the other thread sent last is handled before it ends.
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::DispatchMessageW(&message);
        }
    }

    ScopedWindow window_;
    std::string answers_;
    std::size_t expected_ = 0;
};

TEST_F(MessageFilterWin32, NotificationsAreActedOnOnlyWhenTheThreadItselfSentThem) {
    const ThreadMessageFilter filter;
    ASSERT_TRUE(filter.Active());

    // The thread's own, outside any other thread's message.
    ::SendMessageW(window_.Get(), kSendNotifyToSelf, 0, 0);
    EXPECT_EQ(answers_, "AA");

    // Sent by another thread (its addresses mean nothing here): refused.
    answers_.clear();
    expected_ = 2;
    FromAnotherThread([](HWND window) {
        NMHDR header{window, 1, 0};
        ::SendMessageW(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
        DRAWITEMSTRUCT item{};
        ::SendMessageW(window, WM_DRAWITEM, 1, reinterpret_cast<LPARAM>(&item));
    });
    EXPECT_EQ(answers_, "RR");

    // The thread's own, while it handles a message that another thread sent.
    answers_.clear();
    expected_ = 2;
    FromAnotherThread([](HWND window) { ::SendMessageW(window, kSendNotifyToSelf, 0, 0); });
    EXPECT_EQ(answers_, "AA");

    // Both in turn: another thread's refused, the own acted on, another thread's refused again.
    answers_.clear();
    expected_ = 4;
    FromAnotherThread([](HWND window) {
        NMHDR header{window, 1, 0};
        ::SendMessageW(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
        ::SendMessageW(window, kSendNotifyToSelf, 0, 0);
        ::SendMessageW(window, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    });
    EXPECT_EQ(answers_, "RAAR");

    // Posted: the thread's filter takes it before any procedure sees it.
    answers_.clear();
    ::PostMessageW(window_.Get(), WM_NOTIFY, 1, 0);
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&message);
    }
    EXPECT_EQ(answers_, "");
}

}  // namespace
