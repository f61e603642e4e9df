#pragma once
// The main window's message boxes, one at a time. A failure (a program that cannot be started,
// OK without a selected row, a handler that failed) is reported from inside a handler, but the
// box is not shown there: a box runs a loop of its own that dispatches the window's messages,
// and a handler that waits in it could have its list or its candidate replaced under it by the
// next event. So Show only queues the box and posts the window a message; the box opens from the
// handler of that message, which holds nothing, and is owned by the main window.
//
// A second failure while a box is open waits: it opens when the first one has been closed. The
// same text waiting twice is one box.
#include <cstdint>
#include <deque>
#include <string>

#include "launch/WindowSteps.h"
#include "platform/message_box.h"
#include "platform/window.h"

class CMessageBoxQueue final : public platform::IMessageBox {
public:
    // The message that opens the next box (WM_APP + 2). It carries nothing: one that somebody
    // else posts opens at most a box that was waiting anyway.
    static constexpr std::uint32_t kShowMessage = steps::kShowBox;

    // `boxes` shows the boxes, owned by `window`; the window gets the message.
    CMessageBoxQueue(platform::IWindow& window, platform::IMessageBox& boxes)
        : window_(window), boxes_(boxes) {}

    // Queues the box and answers IDOK at once; nothing after Close.
    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override;
    // The box that is open is closed as its OK button would.
    void CloseOpen() override { boxes_.CloseOpen(); }

    // The message's handler: opens the next box unless one is open (the open box's loop
    // dispatches this message too).
    void OnShowMessage();
    // The window's end: the open box is closed, the waiting ones are dropped, and later ones are
    // not shown.
    void Close();

    bool IsOpen() const { return open_; }
    std::size_t Waiting() const { return waiting_.size(); }

private:
    struct Box {
        std::u16string text;
        std::u16string caption;
        std::uint32_t style;
    };

    platform::IWindow& window_;
    platform::IMessageBox& boxes_;
    std::deque<Box> waiting_;
    bool open_ = false;
    bool closed_ = false;
};
