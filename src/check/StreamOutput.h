#pragma once
// Writes the tool's text to a standard stream: UTF-16 to a console, so that every name shows as
// it is; UTF-8 (without byte-order mark) with CR LF line ends when redirected, so that a script
// or an editor reads names in any language from the file.
#include <string>
#include <string_view>

#include "platform/console.h"

namespace check {

// UTF-8 of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view text);

// False when the stream refused the text.
bool WriteOutput(platform::IStandardStream& stream, std::u16string_view text);

}  // namespace check
