#include "platform/win32/codepage_win32.h"

#include <climits>

#include "platform/win32/win32.h"

namespace platform {

std::u16string Win32AnsiCodePage::ToUtf16(std::string_view text) const {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    auto length = static_cast<int>(text.size());
    int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, reinterpret_cast<wchar_t*>(out.data()),
                          needed);
    return out;
}

std::string Win32AnsiCodePage::FromUtf16(std::u16string_view text) const {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    auto length = static_cast<int>(text.size());
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    int needed = ::WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide, length, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace platform
