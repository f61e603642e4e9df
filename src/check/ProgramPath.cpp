/*
 * Turns a command line into the ordered list of program paths it can mean, then asks the file
 * search which of them exists first. CheckProgram takes its candidates from ProgramPathsOf, which
 * drops relative paths and wildcards and completes the others through WithExtension. An empty list
 * leaves the result at kNotChecked, which keeps a program that was not looked for apart from one
 * that was not found.
 */
#include "check/ProgramPath.h"

namespace check {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

bool IsAbsolute(std::u16string_view path) {
    const bool drive = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    const bool share = path.starts_with(u"\\\\");
    return drive || share;
}

// A wildcard cannot be part of a file's name: such a path would find other files.
bool HasWildcard(std::u16string_view path) {
    return path.find_first_of(u"*?") != std::u16string_view::npos;
}

std::u16string WithExtension(std::u16string_view path) {
    // Only a backslash ends a folder here: a "/" on the line is far more often a switch.
    const std::size_t folder = path.rfind(u'\\');
    const std::size_t dot = path.rfind(u'.');
    std::u16string result(path);
    // A dot in a folder name does not count: "C:\v1.2\tool" becomes "C:\v1.2\tool.exe".
    if (dot == std::u16string_view::npos || (folder != std::u16string_view::npos && dot < folder)) {
        result += u".exe";
    }
    return result;
}

}  // namespace

std::vector<std::u16string> ProgramPathsOf(std::u16string_view prog) {
    while (!prog.empty() && IsBlank(prog.front())) {
        prog.remove_prefix(1);
    }
    std::vector<std::u16string> paths;
    if (prog.starts_with(u'"')) {
        prog.remove_prefix(1);
        const std::size_t quote = prog.find(u'"');
        // Without a closing quote, find gives npos and the whole rest is the path.
        const std::u16string_view path = prog.substr(0, quote);
        if (IsAbsolute(path) && !HasWildcard(path)) {
            paths.push_back(WithExtension(path));
        }
        return paths;
    }
    if (!IsAbsolute(prog)) {
        return paths;
    }
    // The end runs one past the last character so that the full line is a candidate too: "C:\My
    // App\x.exe /a" gives "C:\My.exe", "C:\My App\x.exe" and "C:\My App\x.exe /a".
    for (std::size_t end = 0; end <= prog.size(); ++end) {
        if (end < prog.size() && !IsBlank(prog[end])) {
            continue;
        }
        // Only the first blank of a run ends a candidate, so no path is listed twice.
        if (end > 0 && !IsBlank(prog[end - 1])) {
            const std::u16string_view path = prog.substr(0, end);
            if (!HasWildcard(path)) {
                paths.push_back(WithExtension(path));
            }
        }
    }
    return paths;
}

ProgramCheck CheckProgram(std::u16string_view prog, platform::IFileSearch& files) {
    ProgramCheck check;
    check.tried = ProgramPathsOf(prog);
    if (check.tried.empty()) {
        return check;
    }
    check.program = check.tried.front();
    check.result = ProgramCheck::Result::kNotFound;
    for (const std::u16string& path : check.tried) {
        platform::Status error = platform::kSuccess;
        std::unique_ptr<platform::IFileEnumeration> found = files.Find(path, &error);
        platform::FoundFile file;
        // A folder of that name is no program.
        if (found && found->Next(&file) &&
            (file.attributes & platform::fileattr::kDirectory) == 0) {
            check.program = path;
            check.result = ProgramCheck::Result::kFound;
            return check;
        }
    }
    return check;
}

}  // namespace check
