#include "platform/win32/message_box_win32.h"

#include "platform/win32/win32.h"

namespace platform {

int Win32MessageBox::Show(std::u16string_view text, std::u16string_view caption,
                          std::uint32_t style) {
    return ::MessageBoxW(nullptr, win32::WString(text).c_str(), win32::WString(caption).c_str(),
                         style);
}

}  // namespace platform
