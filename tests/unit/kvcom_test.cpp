/*
 * Checks the conversion of hexadecimal text, the error list it fills, the formatter for messages
 * with one argument, and the Windows-1252 code page. A failed conversion adds entries to a CKvErr,
 * and the text for a bad character comes from a loader, so the tests supply that text through a
 * fake.
 */
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "combib/kvcom/KVNUM_T.h"
#include "platform/codepage.h"
#include "platform/fake/text_loader_fake.h"
#include "support/text.h"

namespace {

platform::FakeTextLoader Texts() {
    return platform::FakeTextLoader({{kTextBadHexCharacter, u"Unerlaubtes Zeichen '%s'"}});
}

// The value is compared in the error cases too, because the digits read before a bad character
// still count: "04D&" gives 0x4D and entry 805. badCharacter is read only for entries other than
// 796, so it may be null elsewhere.
struct HexCase {
    const char* text;
    std::uint32_t value;
    std::vector<int> lines;  // error entries expected, in order
    const char16_t* badCharacter;
};

class HexTextToUIntTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexTextToUIntTest, GivesTheValueAndTheEntries) {
    const HexCase& c = GetParam();
    auto texts = Texts();
    // No case expects this start value, so a conversion that forgets to write its result is
    // noticed.
    std::uint32_t value = 0xDEADBEEF;
    CKvErr err = HexTextToUInt(c.text, value, texts);
    EXPECT_EQ(value, c.value);
    ASSERT_EQ(err.Count(), c.lines.size());
    EXPECT_EQ(err.IsOk(), c.lines.empty());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(err.Module(i), u"KVNUM_T");
        EXPECT_EQ(err.Line(i), c.lines[i]);
        // Entry 796 reports overflow with the C library's own text, which is ANSI and has to be
        // converted before comparing.
        if (c.lines[i] == 796) {
            EXPECT_EQ(err.Message(i), platform::AnsiCodePage().ToUtf16(std::strerror(ERANGE)));
        } else {
            EXPECT_EQ(err.Message(i),
                      u"Unerlaubtes Zeichen '" + std::u16string(c.badCharacter) + u"'");
        }
    }
    // ParseHexUInt must return true exactly when HexTextToUInt leaves no entries.
    EXPECT_EQ(ParseHexUInt(c.text, &value, texts), c.lines.empty());
}

// A minus sign wraps modulo 2^32, so "-10" is 0 - 0x10 = 0xFFFFFFF0 without an error, but an
// overflowing number stays at the maximum whatever its sign. In "0x" only the zero is read and the
// x is reported; "-" has no digits, so the sign itself is the bad character. With both errors,
// overflow comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexTextToUIntTest,
    ::testing::Values(HexCase{"04D8", 0x04D8, {}, nullptr}, HexCase{"04d8", 0x04D8, {}, nullptr},
                      HexCase{"", 0, {}, nullptr}, HexCase{"04D&", 0x4D, {805}, u"&"},
                      HexCase{"zz", 0, {805}, u"z"}, HexCase{"0x1F", 0x1F, {}, nullptr},
                      HexCase{" 0x1F", 0x1F, {}, nullptr}, HexCase{"\t+1f", 0x1F, {}, nullptr},
                      HexCase{"-1", 0xFFFFFFFFu, {}, nullptr},
                      HexCase{"-10", 0xFFFFFFF0u, {}, nullptr},
                      HexCase{"FFFFFFFF", 0xFFFFFFFFu, {}, nullptr},
                      // One digit past 32 bits overflows here as on Windows, although a 64-bit
                      // unsigned long would hold it.
                      HexCase{"123456789", 0xFFFFFFFFu, {796}, nullptr},
                      HexCase{"-123456789", 0xFFFFFFFFu, {796}, nullptr},
                      HexCase{"00000000000000000001", 1, {}, nullptr},
                      HexCase{"123456789x", 0xFFFFFFFFu, {796, 805}, u"x"},
                      HexCase{"0x", 0, {805}, u"x"}, HexCase{"-", 0, {805}, u"-"},
                      HexCase{"12 ", 0x12, {805}, u" "}, HexCase{"\xE9", 0, {805}, u"\u00E9"}));

// The loader knows no texts here. The error must still be entered, with an empty message, and the
// loader notes the id it was asked for.
TEST(HexTextToUInt, MissingFormatTextGivesAnEmptyMessage) {
    platform::FakeTextLoader texts;
    std::uint32_t value = 0;
    CKvErr err = HexTextToUInt("g", value, texts);
    ASSERT_EQ(err.Count(), 1u);
    EXPECT_EQ(err.Message(0), u"");
    EXPECT_EQ(texts.missing, std::vector<std::uint32_t>{kTextBadHexCharacter});
}

TEST(HexTextToUInt, NullTextIsEmpty) {
    auto texts = Texts();
    // Starting from 7 shows that a null text stores 0 and does not just leave the value alone.
    std::uint32_t value = 7;
    EXPECT_TRUE(HexTextToUInt(nullptr, value, texts).IsOk());
    EXPECT_EQ(value, 0u);
}

// "%s", "%ls" and "%S" all take the argument, but only the first of them in a format: the second
// in "%S%s" yields nothing. "%%" becomes one percent sign, while "%d" and a percent sign at the
// end are copied as they stand.
TEST(FormatWithOneString, PlacesTheArgumentOnce) {
    struct Case {
        const char16_t* format;
        const char16_t* expected;
    } cases[] = {
        {u"bad '%s'", u"bad 'x'"},      {u"%ls!", u"x!"},    {u"%S%s", u"x"},
        {u"100%% %s", u"100% x"},       {u"%d %s", u"%d x"}, {u"no argument", u"no argument"},
        {u"trailing %", u"trailing %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvcom::FormatWithOneString(c.format, u"x"), c.expected) << Narrow(c.format);
    }
}

// A lone "\n" gains its "\r", and two carriage returns in a row become a single line end, yet one
// "\r" before a letter stays. A "#" gets a blank in front only at the start of the message.
TEST(KvErr, NormalisesLineEndsAndLeadingHash) {
    struct Case {
        const char16_t* message;
        const char16_t* stored;
    } cases[] = {
        {u"a\nb", u"a\r\nb"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\r\rb", u"a\r\nb"},
        {u"\n\n", u"\r\n\r\n"},
        {u"#1 failed", u" #1 failed"},
        {u"x#", u"x#"},
        {u"a\rb", u"a\rb"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        CKvErr err;
        err.AddEntry(u"C:\\src\\x.cpp", 1, c.message);
        EXPECT_EQ(err.Message(0), c.stored) << Narrow(c.message);
    }
}

TEST(KvErr, KeepsModuleNameAndLowLineBits) {
    CKvErr err;
    EXPECT_TRUE(err.IsOk());
    // The module is the file name without its directories and last extension, so earlier dots
    // survive. Only 16 bits of the line are kept: 0x12345 becomes 0x2345.
    err.AddEntry(u"..\\COMBIB\\KVCOM\\my.file.name.cpp", 0x12345, "first");
    // The cast selects the overload for narrow text, which must accept null as an empty message.
    err.AddEntry(u"NOPATH.cpp", 7, static_cast<const char*>(nullptr));
    err.AddEntry(u"dir\\noext", 8, u"third");
    EXPECT_FALSE(err.IsOk());
    ASSERT_EQ(err.Count(), 3u);
    EXPECT_EQ(err.Module(0), u"my.file.name");
    EXPECT_EQ(err.Line(0), 0x2345);
    EXPECT_EQ(err.Message(0), u"first");
    EXPECT_EQ(err.Module(1), u"NOPATH");
    EXPECT_EQ(err.Message(1), u"");
    EXPECT_EQ(err.Module(2), u"noext");
}

TEST(KvErr, ConvertsAnsiMessages) {
    CKvErr err;
    // The literal is split because the "e" would otherwise be read as a further hex digit of \xDF.
    err.AddEntry(u"x.cpp", 1,
                 "Gr\xF6\xDF"
                 "e \x80");
    EXPECT_EQ(err.Message(0), platform::AnsiCodePage().ToUtf16("Gr\xF6\xDF"
                                                               "e \x80"));
}

TEST(CodePage, Windows1252RoundTrip) {
    const platform::ICodePage& cp = platform::Windows1252CodePage();
    EXPECT_EQ(cp.ToUtf16("a\x80\xFF"), u"a\u20AC\u00FF");
    // U+4E2D does not exist in Windows-1252 and comes back as "?", so only the first three
    // characters survive both directions.
    EXPECT_EQ(cp.FromUtf16(u"a\u20AC\u00FF\u4E2D"), "a\x80\xFF?");
}

}  // namespace
