/*
 * Reads hexadecimal text into a 32-bit number and reports what was wrong with it. ScanHex32 does
 * the parsing and tells how far it got; HexTextToUInt turns overflow and leftover characters into
 * error entries, wording the latter with FormatWithOneString, and ParseHexUInt reduces the result
 * to true or false. The number is stored even when errors are reported.
 */
#include "combib/kvcom/KVNUM_T.h"

#include <cerrno>
#include <cstring>

#include "platform/codepage.h"
#include "platform/text_loader.h"

namespace {

// The reporting source as the error entries name it.
constexpr std::u16string_view kSource = u"KVNUM_T.cpp";
constexpr int kLineRange = 796;
constexpr int kLineBadCharacter = 805;

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns -1 for anything but a hexadecimal digit, the terminating zero included, which is what
// ends the digit loop in ScanHex32.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

namespace kvcom {

HexScan ScanHex32(const char* text) {
    HexScan scan;
    const char* p = text;
    while (IsCSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // "0x" counts as a prefix only when a digit follows; otherwise the "0" is the number.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) {
        p += 2;
    }
    const char* digits = p;
    std::uint64_t value = 0;
    for (; HexDigit(*p) >= 0; ++p) {
        // After an overflow the value is left alone but the digits are still consumed, so
        // HexTextToUInt does not report them as bad characters. Before each step the value fits 32
        // bits, so the multiplication cannot overflow 64.
        if (!scan.overflow) {
            value = value * 16 + static_cast<std::uint64_t>(HexDigit(*p));
            scan.overflow = value > 0xFFFFFFFFull;
        }
    }
    if (p == digits) {
        return scan;  // no digit: value 0, nothing consumed
    }
    scan.consumed = static_cast<std::size_t>(p - text);
    if (scan.overflow) {
        // The sign plays no part here: an overflowing negative number gives the maximum too.
        scan.value = 0xFFFFFFFFu;
    } else {
        auto v = static_cast<std::uint32_t>(value);
        // A minus wraps modulo 2^32, so "-1" gives 0xFFFFFFFF without an overflow.
        scan.value = negative ? static_cast<std::uint32_t>(0u - v) : v;
    }
    return scan;
}

std::u16string FormatWithOneString(std::u16string_view format, std::u16string_view argument) {
    std::u16string out;
    bool argumentUsed = false;
    std::size_t i = 0;
    while (i < format.size()) {
        char16_t c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::u16string_view rest = format.substr(i + 1);
        std::size_t length = 0;
        if (rest.starts_with(u"%")) {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        if (rest.starts_with(u"s") || rest.starts_with(u"S")) {
            length = 1;
        } else if (rest.starts_with(u"ls") || rest.starts_with(u"ws")) {
            length = 2;
        }
        if (length == 0) {
            // An unknown placeholder keeps its percent sign, and its letters follow as ordinary
            // text.
            out.push_back(c);
            ++i;
            continue;
        }
        // Only the first placeholder receives the argument; later ones are removed.
        if (!argumentUsed) {
            out.append(argument);
            argumentUsed = true;
        }
        i += 1 + length;
    }
    return out;
}

}  // namespace kvcom

CKvErr HexTextToUInt(const char* text, std::uint32_t& value, platform::ITextLoader& texts) {
    CKvErr err;
    // Null is read as empty text, which gives 0 and no error.
    const char* safe = text ? text : "";
    kvcom::HexScan scan = kvcom::ScanHex32(safe);
    value = scan.value;
    if (scan.overflow) {
        err.AddEntry(kSource, kLineRange, std::strerror(ERANGE));
    }
    // "12G" stores 0x12 and reports "G". Without any digit nothing is consumed, so the text's
    // first character is reported, even a space.
    char rest = safe[scan.consumed];
    if (rest != '\0') {
        std::u16string format = texts.LoadText(kTextBadHexCharacter);
        std::u16string character = platform::AnsiCodePage().ToUtf16(std::string(1, rest));
        std::u16string message = kvcom::FormatWithOneString(format, character);
        err.AddEntry(kSource, kLineBadCharacter, message.c_str());
    }
    return err;
}

bool ParseHexUInt(std::string text, std::uint32_t* value, platform::ITextLoader& texts) {
    std::uint32_t scratch = 0;
    // A null `value` still allows the text to be checked; the number then goes to `scratch`.
    CKvErr err = HexTextToUInt(text.c_str(), value ? *value : scratch, texts);
    return err.IsOk();
}
