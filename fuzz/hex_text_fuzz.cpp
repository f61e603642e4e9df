// The hexadecimal conversion of the digits in a device interface path, and the formatting of its
// message with a format text that comes from a language module.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "combib/kvcom/KVNUM_T.h"
#include "fuzz_input.h"
#include "platform/fake/text_loader_fake.h"

// Takes a format text and an argument from the input, then digits up to the first zero byte.
// HexTextToUInt, ScanHex32, strtoull and ParseHexUInt all read the same digits and must agree on
// value, stopping point and overflow.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    platform::FakeTextLoader texts;
    texts.texts[kTextBadHexCharacter] = input.Text(64);
    const std::u16string argument = input.Text(4);
    std::string digits;
    while (!input.Empty()) {
        const char c = static_cast<char>(input.Byte());
        // The conversions see a C string, so a zero inside would make digits.size() differ from
        // the length they can consume.
        if (c == '\0') {
            break;
        }
        digits.push_back(c);
    }

    // A nonzero start value shows that the result is written even when the conversion fails.
    std::uint32_t value = 0xDEADBEEF;
    CKvErr err = HexTextToUInt(digits.c_str(), value, texts);
    const kvcom::HexScan scan = kvcom::ScanHex32(digits.c_str());
    FUZZ_CHECK(value == scan.value);
    FUZZ_CHECK(scan.consumed <= digits.size());
    // "12G" consumes 2 of 3 characters and must give an error, while an empty text consumes 0 of 0
    // and succeeds.
    FUZZ_CHECK(err.IsOk() == (!scan.overflow && scan.consumed == digits.size()));

    // The C library's 64-bit conversion stops at the same character and, below 2^32, agrees.
    char* end = nullptr;
    // strtoull sets errno on overflow but never clears it.
    errno = 0;
    const unsigned long long wide = std::strtoull(digits.c_str(), &end, 16);
    const bool wideOverflow = errno == ERANGE;
    FUZZ_CHECK(static_cast<std::size_t>(end - digits.c_str()) == scan.consumed);
    const char* p = digits.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) {
        ++p;
    }
    const bool negative = *p == '-';
    // strtoull negates modulo 2^64, so "-1" comes back as 2^64 - 1; negating again gives magnitude
    // 1, which fits, and the expected value is 0xFFFFFFFF without overflow.
    const unsigned long long magnitude = negative ? 0ull - wide : wide;
    if (!wideOverflow && magnitude <= 0xFFFFFFFFull) {
        FUZZ_CHECK(!scan.overflow);
        FUZZ_CHECK(scan.value == static_cast<std::uint32_t>(wide));
    } else {
        FUZZ_CHECK(scan.overflow && scan.value == 0xFFFFFFFFu);
    }

    std::uint32_t parsed = 0;
    FUZZ_CHECK(ParseHexUInt(digits, &parsed, texts) == err.IsOk());
    FUZZ_CHECK(parsed == value);
    ParseHexUInt(digits, nullptr, texts);

    const std::u16string formatted =
        kvcom::FormatWithOneString(texts.texts[kTextBadHexCharacter], argument);
    // The argument may go in at most once.
    FUZZ_CHECK(formatted.size() <= texts.texts[kTextBadHexCharacter].size() + argument.size());
    return 0;
}
