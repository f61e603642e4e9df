/*
 * Finds faults in the stored entries by running their raw texts through the agent's own code and
 * reporting what gets lost or can never match. LintConfiguration does the full check: each
 * subkey's presence, program and lists, then a comparison of the key spellings of both parts.
 * SubkeysLeftOut does the presence check alone. Both feed a Linter, which gathers the findings in
 * the order of the calls and hands them over once at the end. List texts are first cut into pieces
 * that remember their place, so a finding can point back into the stored text even after other
 * pieces were dropped.
 */
#include "check/Lint.h"

#include <algorithm>
#include <memory>

#include "check/TraceRecorder.h"
#include "config/FlaggedList.h"
#include "config/VazezozeData.h"
#include "launch/Matcher.h"
#include "launch/ProgramPath.h"
#include "platform/ascii.h"

namespace check {
namespace {

using platform::IFileEnumeration;
using platform::Status;

// A medium without a single file: every alternative of every element is then searched, so the
// matcher itself tells how it splits a specification.
class EmptyMedium final : public platform::IFileSearch {
public:
    // Null together with "file not found" is how this medium says that nothing matches; the caller
    // may pass no place for the error.
    std::unique_ptr<IFileEnumeration> Find(std::u16string_view, Status* error) override {
        if (error != nullptr) {
            *error = platform::kFileNotFound;
        }
        return nullptr;
    }
};

// One ";"-separated piece of a stored list text and what the load makes of it.
struct Piece {
    std::u16string text;
    // Counted before anything is dropped, so it can differ from the index among the kept pieces.
    int position = 0;  // among all pieces of the text
    bool kept = false;
};

// Cuts at each ";" and keeps empty pieces, so positions stay true to the text: "<1>a;;<0>b" gives
// "<1>a" at 0, an empty piece at 1 and "<0>b" at 2. A final ";" adds no piece, and an empty text
// gives none.
std::vector<Piece> PiecesOf(std::u16string_view list) {
    std::vector<Piece> pieces;
    const bool opensWithSeparator = list.starts_with(u';');
    std::size_t start = 0;
    int position = 0;
    while (start < list.size()) {
        std::size_t end = list.find(u';', start);
        if (end == std::u16string_view::npos) {
            end = list.size();
        }
        Piece piece;
        piece.text = std::u16string(list.substr(start, end - start));
        piece.position = position++;
        // The load's own rule decides, one piece at a time; a text that opens with ";" gives
        // nothing at all.
        piece.kept = !opensWithSeparator && !vazezoze::ParseFlaggedList(piece.text).empty();
        pieces.push_back(std::move(piece));
        // Steps over the separator. For the last piece this lands at or beyond the end of the
        // text, which ends the loop.
        start = end + 1;
    }
    return pieces;
}

// Accepts ASCII digits only and refuses an empty text, which all_of alone would let through.
bool AllDigits(std::u16string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Whether the text is a product number as a device key writes it: decimal, 0 to 65535.
bool IsProductNumber(std::u16string_view text) {
    // The length limit comes before the arithmetic: five digits reach at most 99999, which fits
    // the 32-bit value, while a longer text could wrap round into the valid range. So "65535"
    // passes and "65536" fails at the last comparison. Leading zeros pass here, which is why
    // DevsList looks for them first.
    if (!AllDigits(text) || text.size() > 5) {
        return false;
    }
    std::uint32_t value = 0;
    for (char16_t c : text) {
        value = value * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    return value <= 0xFFFF;
}

// Collects findings over many calls. It keeps a pointer and a reference to what it is given, so
// the registry and the file search must outlive it.
class Linter {
public:
    // `registry` backs the matcher's configuration in the list checks; without it only the
    // presence of "Name" and "Prog" can be checked.
    Linter(platform::IRegistry* registry, platform::IFileSearch& files)
        : registry_(registry), files_(files) {}

    // False when the subkey cannot be read at all.
    bool LeftOut(Part part, const RawSubkey& subkey) {
        // An unopened subkey has no values to judge, so this one finding replaces the ones about a
        // missing "Name" and "Prog".
        if (!subkey.opened) {
            Add(LintCode::kSubkeyUnreadable, part, subkey.key, u"", {}, u"",
                u"the subkey cannot be opened for reading; it gives no entry");
            return false;
        }
        Presence(part, subkey, vazezoze::kValueName, subkey.name, LintCode::kMissingName);
        Presence(part, subkey, vazezoze::kValueProg, subkey.prog, LintCode::kMissingProg);
        // True means readable, not faultless: a subkey without a "Name" still returns true, so
        // Subkey goes on to check its program and lists and reports all faults in one run.
        return true;
    }

    void Subkey(Part part, const RawSubkey& subkey) {
        if (!LeftOut(part, subkey)) {
            return;
        }
        // Presence has already reported a missing, empty or "-" program. The test also guards the
        // dereferences in Program.
        if (subkey.prog && !subkey.prog->empty() && *subkey.prog != vazezoze::kPlaceholder) {
            Program(part, subkey);
        }
        FilesList(part, subkey);
        DevsList(part, subkey);
    }

    // Compares each machine key with each user key. Identical spellings are skipped, since there
    // the user's copy does replace the machine's; "Tool" and "tool" give one finding, placed on
    // the user's key with the machine's spelling as its text. Only ASCII letters are treated as
    // equal across case.
    void KeyCases(const RegistryParts& parts) {
        for (const RawSubkey& machine : parts.machine.subkeys) {
            for (const RawSubkey& user : parts.user.subkeys) {
                if (machine.key != user.key &&
                    platform::EqualIgnoringAsciiCase(machine.key, user.key)) {
                    Add(LintCode::kKeyCaseDiffers, Part::kUser, user.key, u"", {}, machine.key,
                        u"the machine part spells this key " + Quoted(machine.key) +
                            u": letter case counts, so the two are separate entries and the "
                            u"user's copy does not replace the machine's");
                }
            }
        }
    }

    // Moves the list out, so it is meant to be called once, after the last check.
    std::vector<LintFinding> Findings() { return std::move(findings_); }

private:
    // An empty `element` says that the finding concerns the whole value or subkey rather than one
    // piece of a list.
    void Add(LintCode code, Part part, const std::u16string& key, std::u16string_view value,
             std::optional<int> element, std::u16string_view text, std::u16string message) {
        findings_.push_back({code, part, key, std::u16string(value), element, std::u16string(text),
                             std::move(message)});
    }

    // A missing value, an empty one and a lone "-" have the same effect on the load but are worded
    // apart, so the user can tell which one is stored.
    void Presence(Part part, const RawSubkey& subkey, std::u16string_view value,
                  const std::optional<std::u16string>& text, LintCode code) {
        if (text && !text->empty() && *text != vazezoze::kPlaceholder) {
            return;
        }
        const std::u16string state = !text           ? u"is missing"
                                     : text->empty() ? u"is empty"
                                                     : u"holds only \"-\"";
        Add(code, part, subkey.key, value, {}, text.value_or(u""),
            u"\"" + std::u16string(value) + u"\" " + state +
                u": the load gives no entry, so it never becomes a candidate");
    }

    // The three checks are independent, so one line can give several findings: a program that is
    // not found may also be unquoted or lack a full path.
    void Program(Part part, const RawSubkey& subkey) {
        using launch::ProgramCheck;
        const ProgramCheck check = launch::CheckProgram(*subkey.prog, files_);
        if (check.result == ProgramCheck::Result::kNotFound) {
            std::u16string tried;
            // Lists the tried paths in the order of the check, quoted so that blanks inside a path
            // cannot be mistaken for a break between two.
            for (const std::u16string& path : check.tried) {
                tried += (tried.empty() ? u"" : u", ") + Quoted(path);
            }
            Add(LintCode::kProgramNotFound, part, subkey.key, vazezoze::kValueProg, {},
                *subkey.prog, u"the program is not there (looked for " + tried + u")");
        }
        // The message reads the first tried path, which is there because HasUnquotedBlanks answers
        // true only with at least two of them.
        if (HasUnquotedBlanks(check, *subkey.prog)) {
            Add(LintCode::kUnquotedPathWithBlanks, part, subkey.key, vazezoze::kValueProg, {},
                *subkey.prog,
                u"the program's path holds blanks and is not quoted: the system would try " +
                    Quoted(check.tried.front()) +
                    u" first, and a file put there would run instead (the agent starts only "
                    u"the program the line names: the longest run of words ending in \".exe\" "
                    u"that exists); quote the path");
        }
        if (!HasFullPath(*subkey.prog)) {
            Add(LintCode::kProgramWithoutFullPath, part, subkey.key, vazezoze::kValueProg, {},
                *subkey.prog,
                u"the program has no full path: the system looks for it in several folders, "
                u"the current folder and those of PATH among them, and a file of that name put "
                u"in an earlier one would run instead; give the program's full path, quoted");
        }
    }

    // Whether the line's program starts with a drive or a share: the quoted text, or the first
    // word of an unquoted line.
    static bool HasFullPath(std::u16string_view line) {
        const std::size_t start = line.find_first_not_of(u" \t");
        if (start == std::u16string_view::npos) {
            return false;
        }
        std::u16string_view program = line.substr(start);
        if (program.starts_with(u'"')) {
            program.remove_prefix(1);
            // Without a closing quote find gives npos, and substr then takes the whole rest of the
            // line as the program.
            program = program.substr(0, program.find(u'"'));
        } else {
            program = program.substr(0, program.find_first_of(u" \t"));
        }
        // The separator after the colon is required: "C:\a.exe" counts as full, while "C:a.exe"
        // does not, because it depends on the drive's current folder. For an unquoted C:\Program
        // Files\a.exe the first word C:\Program is enough to see the drive.
        const bool drive = program.size() >= 3 && program[1] == u':' &&
                           (program[2] == u'\\' || program[2] == u'/');
        return drive || program.starts_with(u"\\\\");
    }

    // Whether the program of an unquoted line has a blank in its path. For a program that was
    // found its path tells; for one that was not, a first word without extension (a folder
    // name cut at its blank, "C:\Program").
    static bool HasUnquotedBlanks(const launch::ProgramCheck& check, std::u16string_view line) {
        // A quoted line cannot be cut at a blank, and with fewer than two tried paths there was no
        // second reading of the line.
        if (check.quoted || check.tried.size() < 2) {
            return false;
        }
        if (check.result == launch::ProgramCheck::Result::kFound) {
            return check.program.find_first_of(u" \t") != std::u16string::npos;
        }
        const std::size_t start = line.find_first_not_of(u" \t");
        const std::u16string_view first =
            line.substr(start, line.find_first_of(u" \t", start) - start);
        // Looks for the "." only from the last backslash on, so that one in a folder name does not
        // count. C:\Program has none and answers true; C:\Tools\a.exe /x has the first word
        // C:\Tools\a.exe, whose "." shows that the blank only starts the arguments.
        const std::size_t folder = first.rfind(u'\\');
        return first.find(u'.', folder == std::u16string_view::npos ? 0 : folder) ==
               std::u16string_view::npos;
    }

    // The pieces of a stored list that the load keeps, each with its place in the text.
    std::vector<Piece> ListPieces(Part part, const RawSubkey& subkey, std::u16string_view value,
                                  const std::optional<std::u16string>& text) {
        if (!text || *text == vazezoze::kPlaceholder) {
            return {};
        }
        std::vector<Piece> pieces = PiecesOf(*text);
        // Reports the opening ";" once and stops, instead of calling each piece dropped. A text of
        // nothing but ";" passes without a finding, as it holds no element to lose.
        if (text->starts_with(u';') && text->find_first_not_of(u';') != std::u16string::npos) {
            Add(LintCode::kListOpensWithSeparator, part, subkey.key, value, {}, *text,
                u"the text opens with \";\": the load reads no element of it at all");
            return {};
        }
        std::vector<Piece> kept;
        for (Piece& piece : pieces) {
            if (piece.kept) {
                kept.push_back(std::move(piece));
            } else if (!piece.text.empty()) {
                Add(LintCode::kDroppedElement, part, subkey.key, value, piece.position, piece.text,
                    DroppedReason(piece.text));
            }
        }
        return kept;
    }

    // Tells a misplaced flag from a missing one. " <1>*.exe" gets shorter by trimming and then
    // starts with a flag, so the blanks are blamed; " *.exe" also gets shorter but shows no flag,
    // so it gets the general reason.
    static std::u16string DroppedReason(std::u16string_view text) {
        std::u16string_view trimmed = text;
        while (!trimmed.empty() && (trimmed.front() == u' ' || trimmed.front() == u'\t')) {
            trimmed.remove_prefix(1);
        }
        if (trimmed.size() != text.size() &&
            (trimmed.starts_with(vazezoze::kFlagOn) || trimmed.starts_with(vazezoze::kFlagOff))) {
            return u"blanks before the \"<1>\" or \"<0>\": the load drops the element";
        }
        return u"the element does not start with \"<1>\" or \"<0>\": the load drops it";
    }

    void FilesList(Part part, const RawSubkey& subkey) {
        const std::vector<Piece> pieces =
            ListPieces(part, subkey, vazezoze::kValueFiles, subkey.files);
        // ListPieces has recorded its findings by now. Going on with no pieces would only run the
        // matcher on nothing, and without a registry no configuration can be built.
        if (pieces.empty() || registry_ == nullptr) {
            return;
        }
        // The matcher splits each element into its alternatives, on a medium with no files and
        // with every element switched on, so that each alternative is searched once.
        CVazezozeData config(*registry_);
        auto entry = std::make_unique<CVazezozeDataItem>();
        entry->active = true;
        entry->key = subkey.key;
        // Fixed texts in place of the subkey's own, so the lists of a subkey without "Name" or
        // "Prog" are checked too.
        entry->name = u"lint";
        entry->prog = u"lint";
        for (const Piece& piece : pieces) {
            entry->files.push_back(piece.text);
        }
        // Flags are set after all elements are in. An element stored as "<0>" is thus checked like
        // the others, as its faults would show once someone switches it on.
        for (int i = 0; i < static_cast<int>(entry->files.size()); ++i) {
            entry->SetFileOn(i, true);
        }
        config.entries.AddOrReplace(std::move(entry));
        CTraceRecorder recorder(config);
        CVazezozeDataArray candidates;
        EmptyMedium medium;
        // Run for the recorder's trace alone; the candidates are not looked at afterwards.
        MatchFiles(config, u"", candidates, medium, recorder);

        // The configuration was given exactly one entry, so its trace is the first. Its elements
        // are paired with the pieces by index, which holds because both follow the order in which
        // the files were added above.
        const EntryTrace& trace = recorder.Trace().entries.front();
        for (std::size_t i = 0; i < trace.files.size(); ++i) {
            const Piece& piece = pieces[i];
            // Skips the three characters of the flag, so "<1><|>*.exe" is caught here.
            if (piece.text.substr(3).starts_with(u"<|>")) {
                Add(LintCode::kLeadingAlternativeSeparator, part, subkey.key, vazezoze::kValueFiles,
                    piece.position, piece.text,
                    u"a \"<|>\" at the very start is no separator: it becomes part of the "
                    u"pattern, which no file name can match");
            }
            for (const AlternativeTrace& alternative : trace.files[i].alternatives) {
                Alternative(part, subkey, piece, alternative);
            }
        }
    }

    void Alternative(Part part, const RawSubkey& subkey, const Piece& piece,
                     const AlternativeTrace& alternative) {
        if (alternative.state == AlternativeTrace::State::kNeverSearched) {
            Add(LintCode::kFinalAlternativeNeverSearched, part, subkey.key, vazezoze::kValueFiles,
                piece.position, alternative.pattern,
                u"the last alternative " + Quoted(alternative.pattern) +
                    u" has one character: the agent never searches it");
            // Stops here, because advice on the wildcards of a pattern that is not searched would
            // only distract.
            return;
        }
        const std::u16string_view extension = MainPatternExtension(alternative.pattern);
        // Patterns without a "." are left alone. "setup*.exe" has its wildcard before the "." and
        // passes, while "setup.*" is reported, since a name would have to end in a literal ".*".
        if (alternative.pattern.find(u'.') != std::u16string::npos &&
            extension.find_first_of(u"*?") != std::u16string_view::npos) {
            Add(LintCode::kWildcardInExtension, part, subkey.key, vazezoze::kValueFiles,
                piece.position, alternative.pattern,
                u"the pattern " + Quoted(alternative.pattern) +
                    u" has a wildcard after its first \".\": a found name must end with " +
                    Quoted(extension) + u" taken literally, so it never yields a file");
        }
    }

    void DevsList(Part part, const RawSubkey& subkey) {
        for (const Piece& piece : ListPieces(part, subkey, vazezoze::kValueDevs, subkey.devs)) {
            const std::u16string_view key = std::u16string_view(piece.text).substr(3);
            // Tested before the range, since "0123" would pass as the number 123 and yet never
            // match as text. A single "0" is a proper key, hence the test for more than one digit.
            if (AllDigits(key) && key.size() > 1 && key.front() == u'0') {
                // The finding keeps the piece with its flag as stored, while the message quotes
                // only the key.
                Add(LintCode::kDeviceKeyLeadingZero, part, subkey.key, vazezoze::kValueDevs,
                    piece.position, piece.text,
                    u"device keys are compared as text: with a leading zero " + Quoted(key) +
                        u" never equals a device's key");
            } else if (!IsProductNumber(key)) {
                Add(LintCode::kDeviceKeyNotANumber, part, subkey.key, vazezoze::kValueDevs,
                    piece.position, piece.text,
                    Quoted(key) +
                        u" is not a product number in decimal (0 to 65535): it never "
                        u"names a device");
            }
        }
    }

    platform::IRegistry* registry_;
    platform::IFileSearch& files_;
    std::vector<LintFinding> findings_;
};

}  // namespace

// Puts quotes round the text for messages and escapes nothing; in JSON output the writer escapes
// them along with the rest of the message.
std::u16string Quoted(std::u16string_view text) {
    std::u16string quoted;
    quoted.reserve(text.size() + 2);
    quoted.push_back(u'"');
    quoted.append(text);
    quoted.push_back(u'"');
    return quoted;
}

// These names appear as "code" in the JSON document, so changing one breaks scripts that compare
// it. The switch has no default, which lets a compiler warn about a code without a name; the
// return after it covers values outside the list.
std::u16string_view LintCodeName(LintCode code) {
    switch (code) {
        case LintCode::kSubkeyUnreadable:
            return u"subkey-unreadable";
        case LintCode::kMissingName:
            return u"missing-name";
        case LintCode::kMissingProg:
            return u"missing-prog";
        case LintCode::kProgramNotFound:
            return u"program-not-found";
        case LintCode::kUnquotedPathWithBlanks:
            return u"unquoted-path-with-blanks";
        case LintCode::kProgramWithoutFullPath:
            return u"program-without-full-path";
        case LintCode::kDroppedElement:
            return u"dropped-element";
        case LintCode::kListOpensWithSeparator:
            return u"list-opens-with-separator";
        case LintCode::kFinalAlternativeNeverSearched:
            return u"final-alternative-never-searched";
        case LintCode::kLeadingAlternativeSeparator:
            return u"leading-alternative-separator";
        case LintCode::kWildcardInExtension:
            return u"wildcard-in-extension";
        case LintCode::kDeviceKeyLeadingZero:
            return u"device-key-leading-zero";
        case LintCode::kDeviceKeyNotANumber:
            return u"device-key-not-a-number";
        case LintCode::kKeyCaseDiffers:
            return u"key-case-differs";
    }
    return u"unknown";
}

// Findings come out with the machine part first, then the user part, then the differences in key
// spelling, which need both parts.
std::vector<LintFinding> LintConfiguration(const RegistryParts& parts,
                                           platform::IRegistry& registry,
                                           platform::IFileSearch& files) {
    Linter linter(&registry, files);
    for (const PartView* view : {&parts.machine, &parts.user}) {
        for (const RawSubkey& subkey : view->subkeys) {
            linter.Subkey(view->part, subkey);
        }
    }
    linter.KeyCases(parts);
    return linter.Findings();
}

// Reports just the subkeys that give no entry, without checking programs or lists.
std::vector<LintFinding> SubkeysLeftOut(const RegistryParts& parts) {
    // Needed only because Linter demands a file search; LeftOut never uses it. It is declared
    // before the linter, so it outlives the reference held there.
    EmptyMedium noFiles;
    Linter linter(nullptr, noFiles);
    for (const PartView* view : {&parts.machine, &parts.user}) {
        for (const RawSubkey& subkey : view->subkeys) {
            linter.LeftOut(view->part, subkey);
        }
    }
    return linter.Findings();
}

}  // namespace check
