/*
 * Converts between 8-bit text and UTF-16 by a fixed table and keeps the process-wide choice of
 * code page. Each input unit yields exactly one output unit, so both directions preserve length.
 */
#include "platform/codepage.h"

#include <array>

namespace platform {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five holes map to themselves, as
// the system's conversion table does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

class Windows1252 final : public ICodePage {
public:
    std::u16string ToUtf16(std::string_view text) const override {
        std::u16string out;
        out.reserve(text.size());
        for (char c : text) {
            // Where char is signed, 0x80 would be negative and miss the table. As unsigned it
            // gives kHigh[0], U+20AC.
            auto byte = static_cast<unsigned char>(c);
            out.push_back(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80]
                                                      : static_cast<char16_t>(byte));
        }
        return out;
    }

    std::string FromUtf16(std::u16string_view text) const override {
        std::string out;
        out.reserve(text.size());
        // Surrogates convert singly, so a pair becomes two question marks.
        for (char16_t c : text) {
            out.push_back(ToByte(c));
        }
        return out;
    }

private:
    static char ToByte(char16_t c) {
        // U+0080 to U+009F must go through the table: U+0081 is found there, but U+0080 is not and
        // becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            return static_cast<char>(c);
        }
        for (std::size_t i = 0; i < kHigh.size(); ++i) {
            if (kHigh[i] == c) {
                // The index is the offset from 0x80: U+2122 at 25 gives 0x99.
                return static_cast<char>(0x80 + i);
            }
        }
        return '?';
    }
};

const ICodePage* installed = nullptr;

}  // namespace

const ICodePage& Windows1252CodePage() {
    // Built on the first call, so it is ready even during static initialisation.
    static const Windows1252 instance;
    return instance;
}

const ICodePage& AnsiCodePage() {
    return installed ? *installed : Windows1252CodePage();
}

void SetAnsiCodePage(const ICodePage* codePage) {
    installed = codePage;
}

}  // namespace platform
