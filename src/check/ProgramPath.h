#pragma once
// Which program an entry's "Prog" command line starts, as the system reads a command line that
// names no program separately: a quoted path is the program; an unquoted line is tried at every
// blank, shortest first, so "C:\Program Files\x.exe /a" can mean "C:\Program" as well; a name
// without extension gets ".exe".
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace check {

struct ProgramCheck {
    enum class Result {
        kFound,
        kNotFound,
        kNotChecked,  // no absolute path: the system looks for it along its search path
    };
    Result result = Result::kNotChecked;
    std::u16string program;             // the path found, or the first one tried
    std::vector<std::u16string> tried;  // every path looked for, in order
};

// The paths the system would try for `prog`, in order; empty when the program has no absolute
// path.
std::vector<std::u16string> ProgramPathsOf(std::u16string_view prog);

// Looks for the program of `prog`: the first of its paths that names an existing file.
ProgramCheck CheckProgram(std::u16string_view prog, platform::IFileSearch& files);

}  // namespace check
