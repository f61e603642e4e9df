#pragma once
// The check tool's findings as text for a person at a console.
#include <string>

#include "check/CheckReport.h"

namespace check {

std::u16string MatchText(const MatchReport& report);
std::u16string LintText(const LintReport& report);

// The text with every control character shown escaped: "\x" and two hexadecimal digits for
// the C0 controls, DEL and the C1 controls, "\u" and four for the line and paragraph
// separators, the bidirectional marks, embeddings, overrides and isolates (U+200E, U+200F,
// U+061C, U+202A to U+202E, U+2066 to U+2069) and the zero-width characters (U+200B to U+200D,
// U+2060, U+FEFF). Names from a medium or from the registry may hold them; raw, a CR or LF would
// end a line of the report where the name stands, an ESC would steer the console, and the others
// would make a name look like another one.
std::u16string EscapeControls(std::u16string_view text);

// Helpers shared by both forms.
std::u16string DecimalText(std::int64_t value);
std::u16string Hex4(std::uint16_t value);
std::u16string_view VerdictName(NameTrace::Verdict verdict);
std::u16string_view AlternativeStateName(AlternativeTrace::State state);

}  // namespace check
