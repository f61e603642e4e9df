#include "contract/codepage_contract.h"

#include <string>

using namespace platform;

namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// A character the code page lacks becomes '?', never a look-alike that means something else on
// a command line: a quote that ends an argument, a slash that starts a switch or a path.
TEST_P(CodePageContract, CharactersWithoutAnEquivalentBecomeAQuestionMark) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {"fullwidth quotation mark", u"\uFF02", "?"},
        {"division slash", u"\u2215", "?"},
        {"fullwidth solidus", u"\uFF0F", "?"},
        {"A with macron", u"\u0100", "?"},
        {"double prime", u"\u2033", "?"},
        {"in the middle of a text", u"a\uFF02b\u2215c", "a?b?c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codePage->FromUtf16(c.text), c.expected);
    }
}

TEST_P(CodePageContract, CharactersOfTheCodePageKeepTheirOwnByte) {
    // The typographic quotes have bytes of their own in this code page; they must not fall back
    // to '"' either.
    EXPECT_EQ(codePage->FromUtf16(u"\u201C\u201D"), Bytes({0x93, 0x94}));
    EXPECT_EQ(codePage->FromUtf16(u"\u20AC \u00E4\u00DF\u00FF"),
              Bytes({0x80, ' ', 0xE4, 0xDF, 0xFF}));
    EXPECT_EQ(codePage->FromUtf16(u"C:\\Programme\\\"x\" /y"), "C:\\Programme\\\"x\" /y");
    EXPECT_EQ(codePage->FromUtf16(u""), "");
}

TEST_P(CodePageContract, BytesBecomeTheirCharacters) {
    EXPECT_EQ(codePage->ToUtf16(Bytes({0x80, 0x93, 0x94, 0xE4, 'a'})),
              u"\u20AC\u201C\u201D\u00E4a");
    EXPECT_EQ(codePage->ToUtf16(""), u"");
    // A zero byte inside the text is a character like any other.
    EXPECT_EQ(codePage->ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}
