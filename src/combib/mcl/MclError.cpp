/*
 * Builds and throws the event wrapper's error: RaiseMclError formats status and line into a text,
 * and CMclError keeps it twice, as UTF-16 for display and narrowed for what().
 */
#include "combib/mcl/MclError.h"

#include <cstdio>

namespace {

constexpr char kSourceName[] = "..\\COMBIB\\MCL\\CMclEvent";

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text; ++text) {
        // Without the cast, a signed char from 0x80 up would be sign-extended to 0xFFxx.
        out.push_back(static_cast<unsigned char>(*text));
    }
    return out;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace

// narrow_ is built from the member text_, since the parameter has been moved from by then; this
// relies on text_ being declared before narrow_.
CMclError::CMclError(std::uint32_t status, int line, std::u16string text)
    : status_(status), line_(line), text_(std::move(text)), narrow_(Narrow(text_)) {}

std::u16string mcl::FormatMclError(std::uint32_t status, int line) {
    char buffer[128];
    int length =
        std::snprintf(buffer, sizeof buffer, "CMcl Library Win32 Error 0x%08x(%d) at %s line %d\n",
                      static_cast<unsigned>(status),
                      static_cast<int>(static_cast<std::int32_t>(status)), kSourceName, line);
    // snprintf returns the length the full text needs, so 128 or more means it was cut.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        // Without its text the error still carries the status number.
        std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(status));
    }
    return Widen(buffer);
}

void RaiseMclError(std::uint32_t status, int line) {
    throw CMclError(status, line, mcl::FormatMclError(status, line));
}
