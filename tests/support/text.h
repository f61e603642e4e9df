/*
 * Renders UTF-16 text as printable ASCII, one code unit at a time.
 */
#pragma once
// UTF-16 texts in test messages (GoogleTest prints u16string values itself).
#include <ostream>
#include <string>

inline std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.push_back(hex[(c >> shift) & 0xF]);
            }
        }
    }
    return out;
}
