#include "launch/ProgramPath.h"

#include "platform/ascii.h"

namespace launch {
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
    if (dot == std::u16string_view::npos || (folder != std::u16string_view::npos && dot < folder)) {
        result += u".exe";
    }
    return result;
}

std::u16string_view SkipBlanks(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The runs of words the system tries, as lengths in the line (blanks at its start skipped),
// shortest first, each with the path it looks for.
struct Prefix {
    std::size_t length;
    std::u16string path;
};

std::vector<Prefix> UnquotedPrefixes(std::u16string_view line) {
    std::vector<Prefix> prefixes;
    if (!IsAbsolute(line)) {
        return prefixes;
    }
    for (std::size_t end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !IsBlank(line[end])) {
            continue;
        }
        if (end > 0 && !IsBlank(line[end - 1])) {
            const std::u16string_view path = line.substr(0, end);
            if (!HasWildcard(path)) {
                prefixes.push_back({end, WithExtension(path)});
            }
        }
    }
    return prefixes;
}

bool EndsWithExe(std::u16string_view text) {
    return text.size() >= 4 &&
           platform::EqualIgnoringAsciiCase(text.substr(text.size() - 4), u".exe");
}

// Whether the rest of an unquoted line, after a run of words, goes on with the same path: its next
// word holds a backslash and is neither a path of its own nor a switch.
bool ContinuesAPath(std::u16string_view rest, bool anyLaterWord) {
    for (;;) {
        rest = SkipBlanks(rest);
        const std::size_t end = rest.find_first_of(u" \t");
        const std::u16string_view word = rest.substr(0, end);
        if (word.empty()) {
            return false;
        }
        const char16_t first = word.front();
        if (IsAbsolute(word) || first == u'/' || first == u'-' || first == u'"') {
            return false;  // a switch, a quoted text or a path of its own: the arguments begin
        }
        if (word.find(u'\\') != std::u16string_view::npos) {
            return true;
        }
        if (!anyLaterWord || end == std::u16string_view::npos) {
            return false;
        }
        rest = rest.substr(end);
    }
}

bool IsExistingFile(const std::u16string& path, platform::IFileSearch& files) {
    platform::Status error = platform::kSuccess;
    std::unique_ptr<platform::IFileEnumeration> found = files.Find(path, &error);
    platform::FoundFile file;
    // A folder of that name is no program.
    return found && found->Next(&file) && (file.attributes & platform::fileattr::kDirectory) == 0;
}

}  // namespace

std::vector<std::u16string> ProgramPathsOf(std::u16string_view prog) {
    prog = SkipBlanks(prog);
    std::vector<std::u16string> paths;
    if (prog.starts_with(u'"')) {
        prog.remove_prefix(1);
        const std::size_t quote = prog.find(u'"');
        const std::u16string_view path = prog.substr(0, quote);
        if (IsAbsolute(path) && !HasWildcard(path)) {
            paths.push_back(WithExtension(path));
        }
        return paths;
    }
    for (Prefix& prefix : UnquotedPrefixes(prog)) {
        paths.push_back(std::move(prefix.path));
    }
    return paths;
}

ProgramCheck CheckProgram(std::u16string_view prog, platform::IFileSearch& files) {
    ProgramCheck check;
    const std::u16string_view line = SkipBlanks(prog);
    check.quoted = line.starts_with(u'"');
    if (check.quoted) {
        check.tried = ProgramPathsOf(line);
        if (check.tried.empty()) {
            return check;
        }
        check.program = check.tried.front();
        const std::size_t close = line.find(u'"', 1);
        check.arguments =
            close == std::u16string_view::npos ? u"" : std::u16string(line.substr(close + 1));
        check.result = IsExistingFile(check.program, files) ? ProgramCheck::Result::kFound
                                                            : ProgramCheck::Result::kNotFound;
        return check;
    }
    const std::vector<Prefix> prefixes = UnquotedPrefixes(line);
    if (prefixes.empty()) {
        return check;
    }
    for (const Prefix& prefix : prefixes) {
        check.tried.push_back(prefix.path);
    }
    // Which runs may be the program the line names. A run that the next word goes on as a path
    // ("C:\Program" before "Files\App\app.exe") is a folder's name cut at its blank, never a
    // program. Of the others, those that the line itself ends in ".exe" name a program in so
    // many words; only when none does is a run without it (the system adds ".exe") the program,
    // as in "C:\Tools\viewer /tray". The run of the whole line is always a candidate.
    std::vector<const Prefix*> named;
    std::vector<const Prefix*> withoutExe;
    for (const Prefix& prefix : prefixes) {
        // A run that ends in ".exe" is cut only by the word right after it. One without: a
        // folder's name may hold several blanks ("C:\Program Files (x86)\Tools\viewer"), so
        // any later word that goes on as a path, before the first switch, cuts it.
        const bool exe = EndsWithExe(line.substr(0, prefix.length));
        if (ContinuesAPath(line.substr(prefix.length), !exe)) {
            continue;
        }
        (exe ? named : withoutExe).push_back(&prefix);
    }
    if (named.empty()) {
        named = std::move(withoutExe);
    }
    if (named.empty()) {
        named.push_back(&prefixes.back());
    }
    // None there: the shortest candidate is the program, the words after it its arguments.
    check.program = named.front()->path;
    check.arguments = std::u16string(line.substr(named.front()->length));
    check.result = ProgramCheck::Result::kNotFound;
    // The longest that exists: a shorter run that names a program as well is the program of a
    // line whose arguments hold ".exe" ("C:\Tools\app.exe C:\Data\other.exe").
    for (auto prefix = named.rbegin(); prefix != named.rend(); ++prefix) {
        if (IsExistingFile((*prefix)->path, files)) {
            check.program = (*prefix)->path;
            check.arguments = std::u16string(line.substr((*prefix)->length));
            check.result = ProgramCheck::Result::kFound;
            break;
        }
    }
    return check;
}

ProgramStart ProgramStartOf(std::u16string_view prog, platform::IFileSearch& files) {
    const std::u16string_view line = SkipBlanks(prog);
    const bool blanks = line.find_first_of(u" \t") != std::u16string_view::npos;
    if (line.starts_with(u'"') || !blanks) {
        return {u"", std::u16string(prog)};
    }
    const ProgramCheck check = CheckProgram(line, files);
    if (check.result == ProgramCheck::Result::kNotChecked) {
        return {u"", std::u16string(prog)};
    }
    // Found or not, the program the line names is started by its explicit name: the system
    // then neither tries a shorter run of words nor searches anywhere, and a program that is not
    // there fails as "file not found".
    return {check.program, u"\"" + check.program + u"\"" + check.arguments};
}

}  // namespace launch
