// The command parser of the target-program kit, as a launched program uses it.
#include "prg517u_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Owns its strings, where prg517u_command gives only a pointer and a length for each of them.
struct Parsed {
    int ok;
    prg517u_verb verb;
    std::u16string path;
    std::u16string deviceText;
};

// The command is not initialised here and its fields are read whatever the result, so the parser
// has to set the verb and both lengths when it refuses a text too.
Parsed Parse(std::u16string_view text) {
    prg517u_command command;
    const int ok = prg517u_parse_command(text.data(), text.size(), &command);
    return {ok, command.verb, std::u16string(command.path.chars, command.path.length),
            std::u16string(command.deviceText.chars, command.deviceText.length)};
}

TEST(TargetCommand, SplitsTheAgentsCommands) {
    struct Case {
        std::u16string text;
        prg517u_verb verb;
        std::u16string path;
        std::u16string deviceText;
    };
    // The argument runs to the quote, parenthesis and bracket that end the text, so quotes inside
    // a path stay in it: a "b" c.abc comes back whole. An empty argument is still a command, with
    // an empty path.
    const Case cases[] = {
        {u"[open(\"M:\\data.abc\")]", PRG517U_VERB_OPEN, u"M:\\data.abc", u""},
        {u"[open(\"C:\\mnt\\stick\\a \"b\" c.abc\")]", PRG517U_VERB_OPEN,
         u"C:\\mnt\\stick\\a \"b\" c.abc", u""},
        {u"[open(\"\")]", PRG517U_VERB_OPEN, u"", u""},
        {u"[usbconnect(\"Camera 2000\t\\\\?\\USB#VID_0B1E&PID_012A#5\")]", PRG517U_VERB_USBCONNECT,
         u"\\\\?\\USB#VID_0B1E&PID_012A#5", u"Camera 2000"},
        {u"[usbconnect(\"\t\\\\?\\USB#X\")]", PRG517U_VERB_USBCONNECT, u"\\\\?\\USB#X", u""},
        // The path follows the last tab, so a tab in the device text stays in the text.
        {u"[usbconnect(\"A\tB\t\\\\?\\USB#X\")]", PRG517U_VERB_USBCONNECT, u"\\\\?\\USB#X",
         u"A\tB"},
        {u"[usbconnect(\"\t\")]", PRG517U_VERB_USBCONNECT, u"", u""},
        {u"[open(\"\u00dcbersicht \u65e5\u672c.abc\")]", PRG517U_VERB_OPEN,
         u"\u00dcbersicht \u65e5\u672c.abc", u""},
    };
    for (const Case& c : cases) {
        Parsed parsed = Parse(c.text);
        EXPECT_EQ(parsed.ok, 1) << testing::PrintToString(c.text);
        EXPECT_EQ(parsed.verb, c.verb);
        EXPECT_EQ(parsed.path, c.path);
        EXPECT_EQ(parsed.deviceText, c.deviceText);
    }
}

TEST(TargetCommand, AnythingElseIsNoCommand) {
    // The whole text has to match, in this letter case and with no space around it. In [open(")]
    // one quote cannot be both the opening and the closing one, and usbconnect needs a tab to show
    // where its path starts.
    for (std::u16string text :
         {u"", u"[open(\")]", u"[open(\"x\")", u"open(\"x\")", u"[OPEN(\"x\")]",
          u"[usbconnect(\"no tab\")]", u"[close(\"x\")]", u" [open(\"x\")]", u"[open(\"x\")] "}) {
        Parsed parsed = Parse(text);
        EXPECT_EQ(parsed.ok, 0) << testing::PrintToString(text);
        EXPECT_EQ(parsed.verb, PRG517U_VERB_NONE);
        EXPECT_TRUE(parsed.path.empty());
        EXPECT_TRUE(parsed.deviceText.empty());
    }
    prg517u_command command;
    // A null text is refused even when a length comes with it.
    EXPECT_EQ(prg517u_parse_command(nullptr, 5, &command), 0);
}

}  // namespace
