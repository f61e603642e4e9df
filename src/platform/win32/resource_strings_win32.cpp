#include "platform/win32/resource_strings_win32.h"

namespace platform {

std::u16string Win32ResourceStrings::LoadStringResource(std::uint32_t id) {
    // With a zero buffer length the system answers a pointer into the module's own table.
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module_, id, reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || text == nullptr) {
        return {};
    }
    return win32::U16(text, static_cast<std::size_t>(length));
}

}  // namespace platform
