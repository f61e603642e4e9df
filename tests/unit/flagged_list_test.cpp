/*
 * Checks splitting a text at ";" into the elements flagged "<0>" or "<1>", and joining such
 * elements back into one text. The parse cases run as a table through a single parameterised test.
 * The join test also feeds its output to the parser, so the two functions have to agree on the
 * separator.
 */
#include <gtest/gtest.h>

#include "config/FlaggedList.h"
#include "support/text.h"

using vazezoze::JoinFlaggedList;
using vazezoze::ParseFlaggedList;

namespace {

using List = std::vector<std::u16string>;

struct ParseCase {
    std::u16string text;
    List elements;
};

class ParseFlaggedListTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFlaggedListTest, KeepsTheFlaggedElementsWholeAndInOrder) {
    EXPECT_EQ(ParseFlaggedList(GetParam().text), GetParam().elements);
}

// " <1>c" is dropped because a blank stands before its flag. The last case gives explicit lengths,
// 12 and 6, since a string built from the bare literal would end at the embedded null.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFlaggedListTest,
    ::testing::Values(
        ParseCase{u"", {}}, ParseCase{u";", {}}, ParseCase{u";;;", {}},
        ParseCase{u"<1>a", {u"<1>a"}},  // the final ";" may be missing
        ParseCase{u"<1>a;", {u"<1>a"}}, ParseCase{u"<1>a;;", {u"<1>a"}},
        ParseCase{u"<0>a;<1>b", {u"<0>a", u"<1>b"}},
        // A text that opens with ";" gives nothing, whatever follows.
        ParseCase{u";<1>a;<0>b;", {}},
        // Empty, unflagged and otherwise flagged elements drop out around the kept ones.
        ParseCase{u"<1>a;;<2>x;plain;<0>b; <1>c;<1>d", {u"<1>a", u"<0>b", u"<1>d"}},
        ParseCase{u"<01>x;<1x;<1;<>;<0>", {u"<0>"}},  // a bare prefix is an element
        ParseCase{u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;",
                  {u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG", u"<0>SCAN????.RAW"}},
        ParseCase{std::u16string(u"<1>a\0b;<0>\xFFFF;", 12),
                  {std::u16string(u"<1>a\0b", 6), u"<0>\xFFFF"}}));

TEST(JoinFlaggedList, PutsASeparatorAfterEveryElement) {
    EXPECT_EQ(JoinFlaggedList({}), u"");
    EXPECT_EQ(JoinFlaggedList({u"<1>298"}), u"<1>298;");
    EXPECT_EQ(JoinFlaggedList({u"<1>298", u"<0>512"}), u"<1>298;<0>512;");
    // A repeated element has to come back twice: neither direction may merge duplicates or sort.
    for (const List& list : {List{}, List{u"<0>"}, List{u"<1>a", u"<0>b", u"<1>a"}}) {
        EXPECT_EQ(ParseFlaggedList(JoinFlaggedList(list)), list);
    }
}

}  // namespace
