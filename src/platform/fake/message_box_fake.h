#pragma once
// Records every message box instead of showing it, and answers OK (or what the test says). A test
// can have things happen while a box is open (what the box's own loop would dispatch meanwhile).
#include <functional>
#include <vector>

#include "platform/message_box.h"

namespace platform {

struct ShownMessage {
    std::u16string text;
    std::u16string caption;
    std::uint32_t style = 0;
};

class FakeMessageBox final : public IMessageBox {
public:
    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
        shown.push_back({std::u16string(text), std::u16string(caption), style});
        ++open;
        if (whileOpen) {
            whileOpen(shown.back());
        }
        --open;
        return answer;
    }
    void CloseOpen() override {
        if (open > 0) {
            ++closeRequests;
        }
    }

    std::vector<ShownMessage> shown;
    int answer = 1;  // the button every box answers with: IDOK unless a test says otherwise
    int open = 0;    // boxes open at this moment (more than one: a box opened inside another)
    int closeRequests = 0;
    // Runs while the box is open.
    std::function<void(const ShownMessage&)> whileOpen;
};

}  // namespace platform
