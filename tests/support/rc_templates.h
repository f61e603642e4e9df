/*
 * Turns resource script text into TemplateDescription records, without a resource compiler.
 * Defines builds name-to-value maps of the shape that Scripts holds beside the layout text, and
 * Reader works on those. Read walks the layout line by line, joins continued lines and hands each
 * complete statement to Add, which resolves texts, identifiers and styles through the small
 * helpers. A macro without a text does not stop the reading: its name goes into the public list
 * missing, which therefore means something only after Read.
 */
#pragma once
// Reads the dialogs and the menu of the language modules from their resource scripts, as the
// resource compiler would for one language: the shared layout (module_layout.rc) with the texts
// that the language's own file defines. Only what the layout uses is understood: DIALOGEX and
// MENU blocks, LTEXT, PUSHBUTTON, DEFPUSHBUTTON, CONTROL and MENUITEM statements, texts as
// strings or T_ macros, identifiers from LanguageResources.h.
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/DialogChecks.h"

namespace rc {

// Decodes by the lead byte alone: it sets the sequence length, and each following byte adds six
// bits. For C3 A4 the lead gives 3, and 3 << 6 | 0x24 is 0xE4. Malformed input is not rejected.
inline std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint32_t code = byte;
        std::size_t length = 1;
        if (byte >= 0xF0) {
            code = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            code = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            code = byte & 0x1F;
            length = 2;
        }
        // The second condition keeps a sequence cut off at the end of the text from reading past
        // it.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits give 0xD83D and whose low ten bits give 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// For messages: UTF-16 as UTF-8 (characters of the basic plane; a pair's halves each as "?").
inline std::string ToUtf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Binary mode keeps the bytes as they are, so lines may still end in a carriage return, which Trim
// removes later. A file that does not open gives nullopt, an empty one an empty string.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A line without its "//" comment (outside strings).
inline std::string WithoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            // A doubled quote inside a string flips the flag twice, so the state is right again
            // after it.
            quoted = !quoted;
        } else if (!quoted && line.compare(i, 2, "//") == 0) {
            return line.substr(0, i);
        }
    }
    return line;
}

// The arguments of a statement, split at the commas outside strings.
inline std::vector<std::string> SplitArguments(const std::string& text) {
    // Starts with one part, so even an empty text yields one empty argument and args[0] exists in
    // Add. The quotes stay in the parts because Text tells a string from a macro by them.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        }
        if (c == ',' && !quoted) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    for (std::string& part : parts) {
        part = Trim(part);
    }
    return parts;
}

// "#define NAME value" lines of a file: each name with its value as written.
inline std::map<std::string, std::string> Defines(const std::string& file) {
    std::map<std::string, std::string> defines;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(WithoutComment(line));
        if (line.rfind("#define ", 0) != 0) {
            continue;
        }
        const std::string rest = Trim(line.substr(8));
        const auto space = rest.find_first_of(" \t");
        // A name without a value, such as an include guard, is left out. When a name is defined
        // twice, the later value replaces the earlier one.
        if (space != std::string::npos) {
            defines[rest.substr(0, space)] = Trim(rest.substr(space));
        }
    }
    return defines;
}

// Text that is not enclosed in quotes comes back unchanged. Backslash sequences stay as written;
// only doubled quotes are reduced.
inline std::string Unquote(const std::string& text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        return text;
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        out.push_back(text[i]);
        if (text[i] == '"' && text[i + 1] == '"') {
            ++i;  // "" is one quote
        }
    }
    return out;
}

// The maps hold values as Defines returns them: Text removes the quotes and Id converts the
// number.
struct Scripts {
    std::string layout;
    std::map<std::string, std::string> ids;    // from LanguageResources.h
    std::map<std::string, std::string> texts;  // the language's T_ macros
};

// The dialogs and the menu of the layout in one language, by their resource names.
class Reader {
public:
    explicit Reader(Scripts scripts) : s_(std::move(scripts)) {}

    std::map<std::string, TemplateDescription> Read() {
        std::map<std::string, TemplateDescription> found;
        std::istringstream lines(s_.layout);
        std::string block;  // the resource being read
        int depth = 0;
        std::string statement;
        // A statement is complete only when the next one or an END shows up, so it is collected
        // first and added here.
        auto finish = [&] {
            if (!statement.empty() && !block.empty()) {
                Add(found[block], statement);
            }
            statement.clear();
        };
        for (std::string line; std::getline(lines, line);) {
            line = Trim(WithoutComment(line));
            if (line.empty()) {
                continue;
            }
            const std::string word = line.substr(0, line.find_first_of(" \t"));
            if (depth == 0) {
                // Outside a block, only these headers set the name. Lines between header and
                // BEGIN, such as a caption or font, are skipped, and the BEGIN of another kind of
                // resource does not open a block, since the name is cleared after each one.
                if (line.find(" DIALOGEX ") != std::string::npos ||
                    line.find(" MENU") != std::string::npos) {
                    block = word;
                    found[block].name = FromUtf8(block);
                } else if (word == "BEGIN" && !block.empty()) {
                    depth = 1;
                }
                continue;
            }
            // A nested BEGIN belongs to a popup. Its items land in the same description as the
            // outer ones, so a menu becomes one flat list.
            if (word == "BEGIN") {
                ++depth;
                continue;
            }
            if (word == "END") {
                // Must run before the name is cleared below, or the last statement of the block
                // would be dropped.
                finish();
                if (--depth == 0) {
                    block.clear();
                }
                continue;
            }
            if (IsStatement(word)) {
                finish();
                statement = line;
            } else if (!statement.empty()) {
                statement += " " + line;  // a continued statement
            }
        }
        return found;
    }

    std::vector<std::string> missing;  // T_ macros the language does not define

private:
    static bool IsStatement(const std::string& word) {
        return word == "LTEXT" || word == "RTEXT" || word == "CTEXT" || word == "PUSHBUTTON" ||
               word == "DEFPUSHBUTTON" || word == "CONTROL" || word == "MENUITEM" ||
               word == "POPUP" || word == "GROUPBOX";
    }

    // An undefined macro is recorded and yields an empty text, so one run collects them all; a
    // macro used twice is listed twice.
    std::u16string Text(const std::string& argument) {
        if (!argument.empty() && argument.front() == '"') {
            return FromUtf8(Unquote(argument));
        }
        const auto text = s_.texts.find(argument);
        if (text == s_.texts.end()) {
            missing.push_back(argument);
            return {};
        }
        return FromUtf8(Unquote(text->second));
    }

    // The first three names come from the Windows headers, not from the ids map. An unknown name
    // gives -2, distinct from the -1 of static controls. std::stoi throws if a defined value does
    // not begin with a number.
    int Id(const std::string& name) {
        if (name == "IDOK") {
            return 1;
        }
        if (name == "IDCANCEL") {
            return 2;
        }
        if (name == "IDC_STATIC") {
            return -1;
        }
        const auto id = s_.ids.find(name);
        return id == s_.ids.end() ? -2 : std::stoi(id->second);
    }

    // Compares whole tokens split at white space, so WS_TABSTOP is found in "WS_TABSTOP |
    // WS_GROUP" but not in "NOT WS_TABSTOP". The flags need blanks around the bar.
    static bool Has(const std::string& style, const std::string& flag) {
        std::istringstream tokens(style);
        for (std::string token, previous; tokens >> token; previous = token) {
            if (token == flag && previous != "NOT") {
                return true;
            }
        }
        return false;
    }
    // True only when the flag is switched off explicitly, which a mere !Has could not tell from a
    // flag not mentioned. Styles that are on by default need that difference.
    static bool HasNot(const std::string& style, const std::string& flag) {
        return style.find("NOT " + flag) != std::string::npos;
    }

    void Add(TemplateDescription& dialog, const std::string& statement) {
        const auto space = statement.find_first_of(" \t");
        const std::string word = statement.substr(0, space);
        // A popup's own caption is not recorded, only the items inside it.
        if (word == "POPUP" || space == std::string::npos) {
            return;
        }
        std::vector<std::string> args = SplitArguments(statement.substr(space + 1));
        if (word == "MENUITEM") {
            if (args[0] == "SEPARATOR" || args.size() < 2) {
                return;
            }
            // Menu items are stored as buttons; a menu item names its text first and its
            // identifier second, as controls do.
            dialog.controls.push_back({TemplateControlKind::kButton, Id(args[1]), Text(args[0])});
            return;
        }
        if (args.size() < 2) {
            return;
        }
        TemplateControl control;
        control.text = Text(args[0]);
        control.id = Id(args[1]);
        std::string style;
        // CONTROL puts class and style right after the identifier, at indexes 2 and 3. The other
        // statements have x, y, width and height there, so their optional style is at index 6.
        if (word == "CONTROL") {
            const std::string kind = args.size() > 2 ? Unquote(args[2]) : "";
            style = args.size() > 3 ? args[3] : "";
            if (kind == "Button") {
                // Owner drawing is tested first and wins over the other button styles. Radio
                // buttons count as check boxes, and a class matched by no branch leaves the kind
                // at its default.
                control.kind = Has(style, "BS_OWNERDRAW") ? TemplateControlKind::kPicture
                               : Has(style, "BS_AUTOCHECKBOX") || Has(style, "BS_CHECKBOX") ||
                                       Has(style, "BS_AUTORADIOBUTTON")
                                   ? TemplateControlKind::kCheckBox
                                   : TemplateControlKind::kButton;
            } else if (kind == "ListBox" || kind == "ComboBox" || kind == "SysListView32") {
                control.kind = TemplateControlKind::kList;
            } else if (kind == "Static") {
                control.kind = TemplateControlKind::kLabel;
            }
            control.tabStop = Has(style, "WS_TABSTOP");
        } else {
            style = args.size() > 6 ? args[6] : "";
            const bool button = word == "PUSHBUTTON" || word == "DEFPUSHBUTTON";
            // RTEXT, CTEXT and GROUPBOX also end up as labels here.
            control.kind = button ? TemplateControlKind::kButton : TemplateControlKind::kLabel;
            // The resource compiler gives push buttons a tab stop unless the style says NOT,
            // whereas texts have one only when it is named.
            control.tabStop = button ? !HasNot(style, "WS_TABSTOP") : Has(style, "WS_TABSTOP");
        }
        control.visible = !HasNot(style, "WS_VISIBLE");
        control.noPrefix = Has(style, "SS_NOPREFIX");
        dialog.controls.push_back(control);
    }

    Scripts s_;
};

}  // namespace rc
