#pragma once
// The check tool's findings as one JSON document for scripts.
#include <string>

#include "check/CheckReport.h"

namespace check {

std::u16string MatchJson(const MatchReport& report, int exitCode);
std::u16string LintJson(const LintReport& report, int exitCode);
std::u16string ErrorJson(std::u16string_view message, int exitCode);

}  // namespace check
