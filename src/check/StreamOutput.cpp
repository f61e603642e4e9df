/*
 * Sends UTF-16 text to a standard stream in the form its destination takes. WriteOutput hands text
 * for a console over unchanged; for a redirected stream it first completes the line ends, still in
 * UTF-16, and then passes the result through Utf8, which joins surrogate pairs and has Append
 * encode one code point at a time.
 */
#include "check/StreamOutput.h"

namespace check {
namespace {

void Append(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        // U+00E9 gives 0xC3 from its upper bits and 0xA9 from its low six.
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

}  // namespace

std::string Utf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // The pair 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            Append(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                            (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            // Steps over the low half, which would otherwise come round again as an unpaired
            // surrogate.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            Append(out, 0xFFFD);
        } else {
            Append(out, c);
        }
    }
    return out;
}

bool WriteOutput(platform::IStandardStream& stream, std::u16string_view text) {
    if (text.empty()) {
        return true;
    }
    if (stream.IsConsole()) {
        return stream.WriteConsoleText(text);
    }
    std::u16string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An LF that already follows a CR gets no second one.
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            lines.push_back(u'\r');
        }
        lines.push_back(text[i]);
    }
    return stream.WriteBytes(Utf8(lines));
}

}  // namespace check
