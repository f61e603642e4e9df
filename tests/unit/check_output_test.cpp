// How the check tool writes: its arguments, JSON texts that survive any name, and the bytes that
// reach a console or a redirected file.
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "check/CheckArguments.h"
#include "check/JsonWriter.h"
#include "check/StreamOutput.h"
#include "check/TextReport.h"
#include "platform/fake/console_fake.h"
#include "support/json_value.h"
#include "support/text.h"

// A medium's root gets a closing backslash if it has none, while a device path is kept exactly as
// typed. The --json option may stand before or after the target.
TEST(CheckArgumentsTest, ModesAndTheRootFolder) {
    struct Case {
        std::vector<std::u16string> arguments;
        check::Mode mode;
        std::u16string target;
        bool json;
    };
    const Case cases[] = {
        {{u"E:"}, check::Mode::kMedium, u"E:\\", false},
        {{u"E:\\"}, check::Mode::kMedium, u"E:\\", false},
        {{u"--json", u"C:\\data\\stick"}, check::Mode::kMedium, u"C:\\data\\stick\\", true},
        {{u"--device", u"\\\\?\\usb#x", u"--json"}, check::Mode::kDevice, u"\\\\?\\usb#x", true},
        {{u"--lint"}, check::Mode::kLint, u"", false},
    };
    for (const Case& c : cases) {
        auto parsed = check::ParseCheckArguments(c.arguments);
        // Has to stop the test on an error result, since std::get would throw on the wrong
        // alternative.
        ASSERT_TRUE(std::holds_alternative<check::CheckOptions>(parsed)) << Narrow(c.arguments[0]);
        const check::CheckOptions& options = std::get<check::CheckOptions>(parsed);
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.target, c.target);
        EXPECT_EQ(options.json, c.json);
    }
}

// Whatever would end a line, steer the console or make a name look like another is shown by its
// number; everything else, other scripts included, stands as it is.
TEST(CheckTextTest, ControlsAndInvisibleFormatCharactersAreShownEscaped) {
    struct Case {
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"a\x1B[2J\r\n\t\x7F\x85"
         u"b",
         u"a\\x1B[2J\\x0D\\x0A\\x09\\x7F\\x85b"},
        {u"\u2028\u2029", u"\\u2028\\u2029"},
        // "photo_\u202Egpj.exe" shows as "photo_exe.jpg".
        {u"photo_\u202Egpj.exe", u"photo_\\u202Egpj.exe"},
        {u"\u202A\u202B\u202C\u202D", u"\\u202A\\u202B\\u202C\\u202D"},
        {u"\u2066\u2067\u2068\u2069", u"\\u2066\\u2067\\u2068\\u2069"},
        {u"\u200E\u200F\u061C", u"\\u200E\\u200F\\u061C"},
        {u"pic\u200Bview\u200C\u200D\u2060\uFEFF", u"pic\\u200Bview\\u200C\\u200D\\u2060\\uFEFF"},
        // Neighbours of the escaped ranges, and letters that need joiners of their own.
        {u"\u200A\u2010\u2065\u206A\u2061\u061B\uFEFE",
         u"\u200A\u2010\u2065\u206A\u2061\u061B\uFEFE"},
        {u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u65E5\u672C",
         u"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u65E5\u672C"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check::EscapeControls(c.text), c.shown) << Narrow(c.text);
    }
}

// Each text is written, parsed again and compared, next to a nested list that checks the
// separators between values.
TEST(CheckJsonTest, AnyTextSurvivesTheDocument) {
    // The NUL is added as a string of its own because a literal would end at it. The last two
    // texts hold half a surrogate pair, which is legal in a Windows file name but not in UTF-16.
    const std::u16string texts[] = {
        u"plain",
        u"quote \" and backslash \\",
        u"tab\tline\nreturn\r bell\a nul" + std::u16string(1, u'\0'),
        u"\u65e5\u672c\u8a9e \u00c4\u00d6\u00dc",
        u"pair \xD83D\xDE00",
        u"lone high \xD83D end",
        u"lone low \xDE00",
    };
    for (const std::u16string& text : texts) {
        check::CJsonWriter json;
        json.BeginObject();
        json.Key(u"k\"ey");
        json.String(text);
        json.Key(u"list");
        json.BeginArray();
        json.Number(-12);
        json.Bool(true);
        json.Null();
        json.BeginObject();
        json.EndObject();
        json.EndArray();
        json.EndObject();
        const std::u16string document = json.Take();
        std::optional<JsonValue> parsed = JsonReader::Parse(document);
        ASSERT_TRUE(parsed.has_value()) << Narrow(document);
        EXPECT_EQ((*parsed)[u"k\"ey"].String(), text);
        EXPECT_EQ((*parsed)[u"list"][0].Number(), -12);
        EXPECT_TRUE((*parsed)[u"list"][2].IsNull());
        // Escaped, unpaired halves survive the way to UTF-8 unharmed.
        EXPECT_EQ(check::Utf8(document).find("\xEF\xBF\xBD"), std::string::npos);
    }
}

// A console receives the UTF-16 text untouched, and a redirected stream receives UTF-8 bytes.
TEST(CheckOutputTest, UnicodeToAConsoleAndUtf8ToARedirectedStream) {
    const std::u16string text = u"\u00c4 \u65e5\xD83D\xDE00\n";
    platform::FakeStandardStream console(true);
    EXPECT_TRUE(check::WriteOutput(console, text));
    EXPECT_EQ(console.consoleText, text);
    EXPECT_TRUE(console.bytes.empty());

    platform::FakeStandardStream file(false);
    // A lone "\n" becomes "\r\n", while the "\r\n" after the x stays as it is and gains no second
    // "\r".
    EXPECT_TRUE(check::WriteOutput(file, text + u"x\r\n"));
    EXPECT_EQ(file.bytes, "\xC3\x84 \xE6\x97\xA5\xF0\x9F\x98\x80\r\nx\r\n");
    EXPECT_TRUE(file.consoleText.empty());

    // UTF-8 cannot express half a pair, so each becomes U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(check::Utf8(u"a\xD800"), "a\xEF\xBF\xBD");
    EXPECT_EQ(check::Utf8(u"\xDC00z"), "\xEF\xBF\xBDz");
}
