#include "ui/MessageBoxQueue.h"

#include <algorithm>

#include "platform/scoped_flag.h"

int CMessageBoxQueue::Show(std::u16string_view text, std::u16string_view caption,
                           std::uint32_t style) {
    if (closed_) {
        return 1;
    }
    const bool known = std::any_of(waiting_.begin(), waiting_.end(), [&](const Box& box) {
        return box.text == text && box.caption == caption && box.style == style;
    });
    if (!known) {
        waiting_.push_back({std::u16string(text), std::u16string(caption), style});
    }
    if (!open_) {
        window_.Post(kShowMessage, 0, 0);
    }
    return 1;  // IDOK: the box is shown later, and nobody asks which button closed it
}

void CMessageBoxQueue::OnShowMessage() {
    if (open_ || closed_ || waiting_.empty()) {
        return;
    }
    const Box box = std::move(waiting_.front());
    waiting_.pop_front();
    const platform::ScopedFlag scoped(open_);
    try {
        boxes_.Show(box.text, box.caption, box.style);
    } catch (...) {
        // A box that cannot be shown is not tried again: its report would fail the same way.
    }
    // The next one gets a step of its own, after what waited while this one was open.
    if (!waiting_.empty() && !closed_) {
        window_.Post(kShowMessage, 0, 0);
    }
}

void CMessageBoxQueue::Close() {
    closed_ = true;
    waiting_.clear();
    if (open_) {
        boxes_.CloseOpen();
    }
}
