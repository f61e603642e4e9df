#pragma once
// Letter case of ASCII letters only. Switches, file names, device paths and registry names that
// the agent compares are ASCII words; a locale's case rules (or the system's, which fold far more
// than ASCII) must not make two different names equal, or change a character of a path that
// names another file.
#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

constexpr char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

constexpr char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

inline std::u16string AsciiLower(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char16_t c) { return AsciiLower(c); });
    return out;
}

inline std::u16string AsciiUpper(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char16_t c) { return AsciiUpper(c); });
    return out;
}

constexpr bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

}  // namespace platform
