/*
 * Turns the argument list into a CheckOptions or into a text saying why it is unusable; the caller
 * tells them apart by the variant's alternative. A single pass only gathers flags, paths and the
 * first unknown option. The verdicts follow in a fixed order: help or version, unknown option,
 * conflicting modes, then the paths. So "--lint E:" and "E: --lint" get the same answer.
 */
#include "check/CheckArguments.h"

namespace check {

std::u16string RootFolder(std::u16string_view folder) {
    std::u16string root(folder);
    // A forward slash also counts as an ending, so "E:/" stays as it is. An empty folder would
    // become a lone backslash; the parser refuses an empty path before it calls this.
    if (!root.ends_with(u'\\') && !root.ends_with(u'/')) {
        root.push_back(u'\\');
    }
    return root;
}

std::variant<CheckOptions, std::u16string> ParseCheckArguments(
    const std::vector<std::u16string>& arguments) {
    CheckOptions options;
    bool help = false;
    bool version = false;
    bool device = false;
    bool lint = false;
    bool optionsEnded = false;
    std::vector<std::u16string> paths;
    std::u16string unknown;
    for (const std::u16string& argument : arguments) {
        // An empty argument counts as a path, while a lone "-" is taken as an option and ends up
        // as unknown.
        if (optionsEnded || !argument.starts_with(u'-')) {
            paths.push_back(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            help = true;
        } else if (argument == u"--version") {
            version = true;
        } else if (argument == u"--json") {
            options.json = true;
        } else if (argument == u"--device") {
            device = true;
        } else if (argument == u"--lint") {
            lint = true;
        } else if (unknown.empty()) {
            unknown = argument;
        }
    }
    // An answer about the tool itself needs nothing else of the line, whatever else it holds.
    if (help || version) {
        options.request = help ? Request::kHelp : Request::kVersion;
        return options;
    }
    if (!unknown.empty()) {
        return u"unknown option " + unknown;
    }
    if (device && lint) {
        return std::u16string(u"give --device or --lint, not both");
    }
    if (lint) {
        if (!paths.empty()) {
            return std::u16string(u"--lint takes no path");
        }
        options.mode = Mode::kLint;
        return options;
    }
    const char16_t* const what = device ? u"device interface path" : u"root folder";
    if (paths.empty()) {
        return device ? std::u16string(u"--device needs a device interface path")
                      : std::u16string(u"nothing to check: give a root folder, --device or --lint");
    }
    if (paths.size() > 1) {
        return u"give one " + std::u16string(what) + u", not several";
    }
    if (paths[0].empty()) {
        return u"the " + std::u16string(what) + u" is empty";
    }
    options.mode = device ? Mode::kDevice : Mode::kMedium;
    // Only a folder gets the final backslash; a device interface path must stay exactly as typed.
    options.target = device ? paths[0] : RootFolder(paths[0]);
    return options;
}

}  // namespace check
