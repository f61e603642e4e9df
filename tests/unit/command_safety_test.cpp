// Commands built from outside text (a medium's file names, a device's own descriptor) against the
// kit's parser and against what a simpler parser would look for: one command, its path whole,
// nothing added.
#include "prg517u_command.h"

#include <gtest/gtest.h>

#include <string>

#include "launch/Launcher.h"
#include "support/text.h"

namespace {

using namespace std::string_literals;

// Builds commands with launch::BuildCommand from awkward file names, device paths and device texts
// and takes them apart again in two ways. Parse runs the kit's own parser and copies the results
// into strings for comparison, while ExpectOneCommand looks at the raw marks as a cruder reader
// would. The tests hold paths and texts to different rules: a path arrives unchanged or there is
// no command at all, whereas a device's text may be altered or shortened to fit.
struct Parsed {
    int ok;
    prg517u_verb verb;
    std::u16string path;
    std::u16string deviceText;
};

Parsed Parse(const std::u16string& text) {
    prg517u_command command;
    const int ok = prg517u_parse_command(text.data(), text.size(), &command);
    return {ok, command.verb, std::u16string(command.path.chars, command.path.length),
            std::u16string(command.deviceText.chars, command.deviceText.length)};
}

// Goes on one character after each hit and not behind it, so overlapping hits count too: "aa" is
// found twice in "aaa". No mark can hide behind another that way.
std::size_t Count(std::u16string_view text, std::u16string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::u16string_view::npos;
         at = text.find(piece, at + 1)) {
        ++count;
    }
    return count;
}

// What a parser that splits at the syntax's own marks would see: a second command, a second
// pair of quotes or a line's end.
void ExpectOneCommand(const std::u16string& command) {
    EXPECT_EQ(Count(command, u"\""), 2u) << "only the framing's quotes";
    EXPECT_EQ(Count(command, u")]"), 1u) << "only the framing's end";
    EXPECT_TRUE(command.ends_with(u"\")]"));
    for (const char16_t c : command) {
        // The tab is let through because a device's command has one between text and path.
        EXPECT_TRUE(c == u'\t' || c >= 0x20) << "a control character " << int(c);
        EXPECT_NE(c, u'\r');
        EXPECT_NE(c, u'\n');
    }
    EXPECT_LE(command.size(), launch::kLongestCommand);
}

CVazezozeDataItem File(std::u16string name) {
    CVazezozeDataItem item;
    item.files = {std::move(name)};
    return item;
}

// Here devs holds the device's path, not the product numbers that a configured entry lists.
CVazezozeDataItem Device(std::u16string path, std::u16string text) {
    CVazezozeDataItem item;
    item.devs = {std::move(path)};
    item.deviceText = std::move(text);
    return item;
}

TEST(CommandSafety, AFileNameGoesInWholeOrTheFileGetsNoCommand) {
    struct Case {
        std::u16string name;
        bool command;  // else no command: the path cannot be carried unchanged
    };
    const Case cases[] = {
        {u"a)][close(.jpg", false},  // ")]" ends the command for a simpler parser
        {u"a\").jpg", false},
        {u"a\"b.jpg", false},
        {u"a\tb.jpg", false},
        {u"a\r\n[close()].jpg", false},
        {u"a\u0085b.jpg", false},
        {u"a\u2028b.jpg", false},
        {u"a\u007Fb.jpg", false},
        // Characters that file names hold and that end nothing in the command.
        {u"Photo (1).jpg", true},
        {u"[2020][trip].jpg", true},
        {u"a][b.jpg", true},
        {u"a(b)c.jpg", true},
        {u"\u00dcbersicht \u65e5\u672c \U0001F600.jpg", true},
        {u"dir\\sub dir\\x y.abc", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        const std::u16string command = launch::BuildCommand(File(c.name), u"E:\\");
        if (!c.command) {
            // An empty command is the whole refusal. A path with the bad characters replaced would
            // name a different file.
            EXPECT_EQ(command, u"");
            continue;
        }
        ExpectOneCommand(command);
        const Parsed parsed = Parse(command);
        EXPECT_EQ(parsed.ok, 1);
        EXPECT_EQ(parsed.verb, PRG517U_VERB_OPEN);
        EXPECT_EQ(parsed.path, u"E:\\" + c.name);
    }
}

TEST(CommandSafety, ADevicesTextIsMadeHarmlessAndItsPathGoesInWhole) {
    const std::u16string path = u"\\\\?\\USB#VID_0B1E&PID_012A#5#{a5dcbf10-6530-11d2}";
    struct Case {
        std::u16string text;
        std::u16string carried;
    };
    // Each harmful character is exchanged for one other, so the length stays the same: a double
    // quote becomes a single one, square brackets become round ones, and control characters and
    // line separators become spaces. The s suffix keeps the part of the text behind the embedded
    // null.
    const Case cases[] = {
        {u"Camera 2000", u"Camera 2000"},
        {u"", u""},
        {u"A\tB", u"A B"},  // the tab is the separator's alone
        {u"x\")][open(\"C:\\evil.exe\")]", u"x'))(open('C:\\evil.exe'))"},
        {u"line\r\nnext\u0000end"s, u"line  next end"},
        {u"\u0085\u2028\u2029\u009F", u"    "},
        {u"Kamera \u00e4\u65e5 \U0001F4F7", u"Kamera \u00e4\u65e5 \U0001F4F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::u16string command = launch::BuildCommand(Device(path, c.text), u"");
        ExpectOneCommand(command);
        // Holds for an empty text and for one with a tab of its own: the only tab left is the
        // separator.
        EXPECT_EQ(Count(command, u"\t"), 1u);
        const Parsed parsed = Parse(command);
        EXPECT_EQ(parsed.ok, 1);
        EXPECT_EQ(parsed.verb, PRG517U_VERB_USBCONNECT);
        EXPECT_EQ(parsed.path, path);
        EXPECT_EQ(parsed.deviceText, c.carried);
    }
}

TEST(CommandSafety, ADevicesLongTextIsCutToTheRoomTheCommandLeaves) {
    const std::u16string path = u"\\\\?\\USB#VID_0B1E&PID_012A#5";
    // The framing with its tab is 17 characters and the path 27, so the text gets the longest
    // command's length less 44. Computed from the constant, the cases below stay at the edge if
    // the limit changes.
    const std::size_t room = launch::kLongestCommand -
                             (std::u16string_view(u"[usbconnect(\"\t\")]").size() + path.size());
    struct Case {
        const char* what;
        std::u16string text;
        std::u16string carried;
    };
    // The camera sign takes two char16_t units. After room - 1 letters only its first half would
    // fit, so it is dropped and the text ends one short of the room; after room - 2 letters it
    // fits exactly.
    const Case cases[] = {
        {"fits", std::u16string(room, u'a'), std::u16string(room, u'a')},
        {"one too many", std::u16string(room + 1, u'a'), std::u16string(room, u'a')},
        // A pair of surrogates that the cut would split goes whole.
        {"a character of two halves at the cut", std::u16string(room - 1, u'a') + u"\U0001F4F7",
         std::u16string(room - 1, u'a')},
        {"the pair fits just", std::u16string(room - 2, u'a') + u"\U0001F4F7",
         std::u16string(room - 2, u'a') + u"\U0001F4F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string command = launch::BuildCommand(Device(path, c.text), u"");
        ExpectOneCommand(command);
        const Parsed parsed = Parse(command);
        EXPECT_EQ(parsed.path, path);
        EXPECT_EQ(parsed.deviceText, c.carried);
    }
}

TEST(CommandSafety, ADevicePathThatCannotBeCarriedGetsNoCommand) {
    // Three paths hold marks that would break the command. The last is only too long: 8 + 240
    // characters of path and 17 of framing make 265, before any text. Unlike the text, a path is
    // never shortened, as a cut path would lead to no device or to another one.
    for (const std::u16string& path :
         {std::u16string(u"\\\\?\\USB#VID_1&PID_2#a\")]x"), std::u16string(u"\\\\?\\USB#a)]b"),
          std::u16string(u"\\\\?\\USB#a\tb"),
          std::u16string(u"\\\\?\\USB#") + std::u16string(240, u'x')}) {
        SCOPED_TRACE(testing::PrintToString(path));
        EXPECT_EQ(launch::BuildCommand(Device(path, u"Camera"), u""), u"");
    }
}

}  // namespace
