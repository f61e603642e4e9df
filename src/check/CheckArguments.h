#pragma once
// The check tool's command line, as console tools take theirs: options in any order, before or
// after the one path; "--" ends the options, so that a path that begins with "-" can be given;
// --help and --version answer at once.
#include <string>
#include <variant>
#include <vector>

#include "check/CheckReport.h"

namespace check {

// What the command line asks for: a check, or one of the answers that need no configuration.
enum class Request { kCheck, kHelp, kVersion };

struct CheckOptions {
    Request request = Request::kCheck;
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
    u"usage: prg517u-check [--json] [--] <root>            which entries claim a medium or folder\n"
    u"       prg517u-check [--json] --device [--] <path>   which entries claim a USB device\n"
    u"       prg517u-check [--json] --lint                 faults in the launcher entries\n"
    u"       prg517u-check --help | -h | --version\n";

// What --help adds below the usage.
inline constexpr std::u16string_view kHelpDetails =
    u"\n"
    u"Options may come before or after the path; \"--\" ends them (for a path that begins with\n"
    u"\"-\"). --json writes one JSON document instead of the text report.\n"
    u"Exit code: 0 something claims the medium or device (lint: no finding), 1 nothing does\n"
    u"(lint: findings), 2 bad usage or a configuration that cannot be read.\n";

}  // namespace check
