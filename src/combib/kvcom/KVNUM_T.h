#pragma once
// Number conversions of the common library. They never throw: problems are recorded in the
// returned error object and every input yields a value.
#include <cstdint>
#include <string>

#include "combib/kvcom/KvErr.h"

namespace platform {
class ITextLoader;
}  // namespace platform

// Text number of the format for a character that is not part of a hexadecimal number; it
// takes the offending character as its one string argument.
inline constexpr std::uint32_t kTextBadHexCharacter = 19665;

// Reads `text` as a hexadecimal unsigned 32-bit number with the rules of the C library's
// strtoul on a system whose unsigned long is 32 bits wide (as on Windows): leading white space,
// an optional sign ("-" negates modulo 2^32), an optional 0x prefix, digits of either case. An
// overflow gives 0xFFFFFFFF and an entry at line 796; characters left over give an entry at
// line 805 whose message is text 19665 formatted with the first of them. The value is stored in
// every case.
CKvErr HexTextToUInt(const char* text, std::uint32_t& value, platform::ITextLoader& texts);

// HexTextToUInt, answering only whether the whole text was a number.
bool ParseHexUInt(std::string text, std::uint32_t* value, platform::ITextLoader& texts);

namespace kvcom {
// The outcome of the 32-bit strtoul in base 16: the value, how many characters it consumed,
// and whether it overflowed.
struct HexScan {
    std::uint32_t value = 0;
    std::size_t consumed = 0;
    bool overflow = false;
};
HexScan ScanHex32(const char* text);

// Formats `format` printf-style with exactly one string argument: the first %s (also written
// %ls, %S or %ws) takes `argument`, further ones stay empty, %% is a percent sign, and anything
// else is copied as it stands. The format comes from a language module, so it is never handed
// to the C library's printf.
std::u16string FormatWithOneString(std::u16string_view format, std::u16string_view argument);
}  // namespace kvcom
