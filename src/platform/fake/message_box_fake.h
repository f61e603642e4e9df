#pragma once
// Records every message box instead of showing it, and answers OK.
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
        return 1;  // IDOK
    }

    std::vector<ShownMessage> shown;
};

}  // namespace platform
