#pragma once
// The check tool's findings as text for a person at a console.
#include <string>

#include "check/CheckReport.h"

namespace check {

std::u16string MatchText(const MatchReport& report);
std::u16string LintText(const LintReport& report);

// Helpers shared by both forms.
std::u16string DecimalText(std::int64_t value);
std::u16string Hex4(std::uint16_t value);
std::u16string_view VerdictName(NameTrace::Verdict verdict);
std::u16string_view AlternativeStateName(AlternativeTrace::State state);

}  // namespace check
