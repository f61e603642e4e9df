#include "platform/win32/codepage_win32.h"

#include <climits>

#include "platform/win32/win32.h"

namespace platform {

Win32AnsiCodePage::Win32AnsiCodePage() : codePage_(CP_ACP) {}

std::u16string Win32AnsiCodePage::ToUtf16(std::string_view text) const {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    auto length = static_cast<int>(text.size());
    int needed = ::MultiByteToWideChar(codePage_, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    ::MultiByteToWideChar(codePage_, 0, text.data(), length, reinterpret_cast<wchar_t*>(out.data()),
                          needed);
    return out;
}

std::string Win32AnsiCodePage::FromUtf16(std::u16string_view text) const {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    auto length = static_cast<int>(text.size());
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    // Without this flag the system picks a look-alike for a character the code page lacks: a
    // fullwidth quote becomes a real quote, a division slash a real slash, and a text that was
    // harmless in UTF-16 changes meaning on a command line. A code page that knows no best fit
    // (UTF-8, for one) refuses the flag.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int needed =
        ::WideCharToMultiByte(codePage_, flags, wide, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        needed =
            ::WideCharToMultiByte(codePage_, flags, wide, length, nullptr, 0, nullptr, nullptr);
    }
    if (needed <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(codePage_, flags, wide, length, out.data(), needed, nullptr, nullptr);
    return out;
}

}  // namespace platform
