#pragma once
// The check tool's command line.
#include <string>
#include <variant>
#include <vector>

#include "check/CheckReport.h"

namespace check {

struct CheckOptions {
    Mode mode = Mode::kMedium;
    std::u16string target;  // the root (with its final backslash) or the interface path
    bool json = false;
};

// The options, or the reason the arguments are not usable.
std::variant<CheckOptions, std::u16string> ParseCheckArguments(
    const std::vector<std::u16string>& arguments);

// A folder as the matcher wants it: ending in a backslash ("E:" and "E:\" both give "E:\").
std::u16string RootFolder(std::u16string_view folder);

inline constexpr std::u16string_view kUsage =
    u"usage: prg517u-check [--json] <root>            which entries claim a medium or folder\n"
    u"       prg517u-check [--json] --device <path>   which entries claim a USB device\n"
    u"       prg517u-check [--json] --lint            faults in the launcher entries\n";

}  // namespace check
