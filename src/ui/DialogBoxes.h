#pragma once
// The message boxes of the main window's dialogs (a save that failed, a switch that could not be
// stored). A dialog waits for its box's answer, so these are shown at once, not queued. Once the
// agent's end has begun none opens any more, and the one open is closed: a box's loop would
// otherwise hold the end back until the user closes it.
#include "platform/message_box.h"

class CDialogBoxes final : public platform::IMessageBox {
public:
    explicit CDialogBoxes(platform::IMessageBox& boxes) : boxes_(boxes) {}

    // IDOK without a box once closed.
    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
        return closed_ ? kOk : boxes_.Show(text, caption, style);
    }
    void CloseOpen() override { boxes_.CloseOpen(); }
    // The agent's end: the open box is closed, and no other opens.
    void Close() {
        closed_ = true;
        boxes_.CloseOpen();
    }
    bool Closed() const { return closed_; }

private:
    static constexpr int kOk = 1;
    platform::IMessageBox& boxes_;
    bool closed_ = false;
};
