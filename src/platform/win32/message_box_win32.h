#pragma once
#include "platform/message_box.h"

namespace platform {

class Win32MessageBox final : public IMessageBox {
public:
    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override;
};

}  // namespace platform
