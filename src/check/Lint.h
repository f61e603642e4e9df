#pragma once
// Faults in launcher entries that can be found without any medium or device: entries the load
// drops, programs that are not there or named unquoted with blanks in their path, list elements the
// load drops, alternatives and patterns that can never find a file, device keys that can never name
// a device, and keys that the two parts spell in different letter case.
#include <optional>
#include <string>
#include <vector>

#include "check/RegistryParts.h"
#include "platform/file_search.h"
#include "platform/registry.h"

namespace check {

enum class LintCode {
    kSubkeyUnreadable,               // the subkey cannot be opened for reading
    kMissingName,                    // no "Name": never an entry, never a candidate
    kMissingProg,                    // no "Prog": the same
    kProgramNotFound,                // the program "Prog" starts does not exist
    kUnquotedPathWithBlanks,         // "Prog" names its program unquoted, with blanks in its path
    kProgramWithoutFullPath,         // "Prog" names its program by a bare or relative name
    kDroppedElement,                 // an element without "<1>" or "<0>" in front
    kListOpensWithSeparator,         // a list text opening with ";" gives no element at all
    kFinalAlternativeNeverSearched,  // a last alternative of one character
    kLeadingAlternativeSeparator,    // "<|>" at the start belongs to the pattern
    kWildcardInExtension,            // a wildcard after the first "." never yields a file
    kDeviceKeyLeadingZero,           // "0298" never equals the key "298"
    kDeviceKeyNotANumber,            // not a decimal number of 0 to 65535
    kKeyCaseDiffers,                 // the parts' keys differ only in letter case
};

// The stable name of a code, as scripts see it.
// The text in double quotes, as findings and reports cite names and values.
std::u16string Quoted(std::u16string_view text);

std::u16string_view LintCodeName(LintCode code);

struct LintFinding {
    LintCode code;
    Part part;
    std::u16string key;
    std::u16string value;        // the registry value concerned ("Files", "Prog", ...)
    std::optional<int> element;  // position in the list text, counted from 0
    std::u16string text;         // the element, pattern or value text concerned
    std::u16string message;      // what the agent does with it, in words
};

// Checks every subkey of both parts. `registry` only backs the matcher's configuration object
// and is neither read nor written; `files` answers whether programs exist.
std::vector<LintFinding> LintConfiguration(const RegistryParts& parts,
                                           platform::IRegistry& registry,
                                           platform::IFileSearch& files);

// Only the subkeys that the load leaves out (unreadable, no "Name" or no "Prog").
std::vector<LintFinding> SubkeysLeftOut(const RegistryParts& parts);

}  // namespace check
