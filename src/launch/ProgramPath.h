#pragma once
// Which program an entry's "Prog" command line starts. The system, given a command line that
// names no program separately, takes a quoted first path as the program; an unquoted line it
// tries at every blank, shortest first, so "C:\Program Files\x.exe /a" can mean "C:\Program"
// as well, and a file planted there would run instead. A name without extension gets ".exe".
//
// The launcher does not leave an unquoted line with blanks to that search. The program such a
// line names is a run of words that the next word does not go on as a path (a folder's name cut
// at a blank is none), and that the line itself ends in ".exe"; only a line without any such
// run names a program without extension ("C:\Tools\viewer /tray"). Of these runs the longest
// that names an existing file is the program; when none exists, the shortest is, and it is
// "not found". Either way the launcher starts it by its explicit name, so that the system
// neither tries a shorter run nor searches: "C:\Program Files\App\app.exe /x" never starts a
// "C:\Program.exe". A quoted line and one without blanks it hands over as they stand; a
// program without a full path is looked for by the system (the check tool warns of it).
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace launch {

// The paths the system would try for `prog`, in its order (shortest first); empty when the
// program has no absolute path (the system then looks for it along its search path).
std::vector<std::u16string> ProgramPathsOf(std::u16string_view prog);

struct ProgramCheck {
    enum class Result {
        kFound,
        kNotFound,
        kNotChecked,  // no absolute path: the system looks for it along its search path
    };
    Result result = Result::kNotChecked;
    std::u16string program;             // the path found, or the first one tried
    std::vector<std::u16string> tried;  // every path looked for, in the system's order
    std::u16string arguments;           // what follows the program found on the line
    bool quoted = false;                // the line names its program in quotes
};

// Looks for the program that the launcher starts for `prog`, by the rule above; a folder is no
// program.
ProgramCheck CheckProgram(std::u16string_view prog, platform::IFileSearch& files);

// How the launcher starts a command line: `application` empty means the system reads the
// program from `commandLine` itself.
struct ProgramStart {
    std::u16string application;
    std::u16string commandLine;
};

// The start of `prog`: an unquoted line with blanks and a full path is started by the explicit
// name of its program, found or not, its command line the quoted program and the rest of the
// line. Any other line as it stands: a quoted one and one without blanks mean what they say.
ProgramStart ProgramStartOf(std::u16string_view prog, platform::IFileSearch& files);

}  // namespace launch
