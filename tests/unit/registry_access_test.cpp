/*
 * Checks how registry values are read, completed, written and listed, against a fake registry held
 * in memory. A test first puts keys, values or access denials into its own fake, then calls the
 * function under test, then looks at the returned flag, the output argument and what the fake now
 * stores. The read functions can also write: a missing or placeholder value is replaced by the
 * default, so the tests inspect the stored value after the read as well. Several tests end by
 * counting open handles, which shows that the functions close the keys they open.
 */
#include <optional>

#include <gtest/gtest.h>

#include "config/RegistryAccess.h"
#include "fw_identity.h"
#include "platform/fake/registry_fake.h"
#include "support/text.h"

using namespace platform;
using namespace vazezoze;

namespace {

constexpr std::u16string_view kPath = FW_U16(FW_REGISTRY_ROOT "\\PicView32");

using Bytes = std::vector<std::uint8_t>;

// A text's bytes without terminator.
Bytes Raw(std::u16string_view text) {
    // Two bytes per character plus a two-byte terminator: "abc" gives eight bytes here, of which
    // six are returned.
    Bytes bytes = TextToRegBytes(text);
    // Even an empty text has its terminator, so the subtraction cannot go below zero.
    bytes.resize(bytes.size() - 2);
    return bytes;
}

// Takes the bytes by value, so the caller's vector stays as it was and the calls can be nested in
// the case tables.
Bytes Plus(Bytes bytes, std::initializer_list<std::uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

// One stored value and what reading it must deliver and leave behind. A case with completed set to
// false needs a stored value, because the test then compares the registry with it.
struct StringCase {
    const char* label;
    std::optional<RegValue> stored;  // nullopt: the value is missing
    std::u16string text;             // delivered
    bool completed;                  // the default was written over the value
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadStringValue : public ::testing::TestWithParam<StringCase> {
protected:
    FakeRegistry registry;
};

TEST_P(ReadStringValue, TakesTheWholeCharactersOfAnyValue) {
    const StringCase& c = GetParam();
    // The key exists before the read, so the "missing" case is about the value alone.
    registry.PutKey(kLocalMachine, kPath);
    if (c.stored) {
        registry.PutValue(kLocalMachine, kPath, u"Name", c.stored->type, c.stored->data);
    }
    // A start text that no case expects shows that the output is really assigned, even where the
    // result is empty.
    std::u16string text = u"untouched";
    EXPECT_TRUE(
        ReadStringValueOrDefault(registry, u"Name", kLocalMachine, kPath, text, u"-", u"Default"));
    EXPECT_EQ(text, c.text);
    std::optional<RegValue> after = registry.GetValue(kLocalMachine, kPath, u"Name");
    // Both branches below dereference the value. It exists in the "missing" case too, since the
    // read has written the default by then.
    ASSERT_TRUE(after);
    if (c.completed) {
        // Completion replaces the type along with the data: the placeholder stored as binary comes
        // back as a REG_SZ text.
        EXPECT_EQ(after->type, regtype::kSz);
        EXPECT_EQ(after->data, TextToRegBytes(u"Default"));
    } else {
        EXPECT_EQ(after->type, c.stored->type);
        EXPECT_EQ(after->data, c.stored->data) << "a readable value is never rewritten";
    }
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// The bytes are read as 16-bit little-endian units whatever the type, a leftover odd byte is
// dropped and zeros at the end are removed. "zero padded" has 4 + 2 + 3 = 9 bytes: four whole
// units a, b, 0, 0, which leave "ab". "binary" has five bytes: D83C and DC00 form one surrogate
// pair and the 0xFF is dropped. The dword with the bytes of '1' and '2' reads as "12". An empty
// result is a readable value and stays stored; just a missing value or exactly "-" is completed
// with the default.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadStringValue,
    ::testing::Values(
        StringCase{"missing", std::nullopt, u"Default", true},
        StringCase{"text", RegValue{regtype::kSz, TextToRegBytes(u"Picture Viewer")},
                   u"Picture Viewer", false},
        // Installers that count a text without its terminator lose nothing.
        StringCase{"unterminated", RegValue{regtype::kSz, Raw(u"abc")}, u"abc", false},
        StringCase{"one char unterminated", RegValue{regtype::kSz, Raw(u"a")}, u"a", false},
        StringCase{"odd size", RegValue{regtype::kSz, Plus(Raw(u"abc"), {'x'})}, u"abc", false},
        StringCase{"odd terminated", RegValue{regtype::kSz, Plus(Raw(u"ab"), {0})}, u"ab", false},
        StringCase{"one byte", RegValue{regtype::kSz, {'a'}}, u"", false},
        StringCase{"no bytes", RegValue{regtype::kSz, {}}, u"", false},
        StringCase{"empty text", RegValue{regtype::kSz, TextToRegBytes(u"")}, u"", false},
        StringCase{"zero padded", RegValue{regtype::kSz, Plus(TextToRegBytes(u"ab"), {0, 0, 0})},
                   u"ab", false},
        StringCase{"placeholder", RegValue{regtype::kSz, TextToRegBytes(u"-")}, u"Default", true},
        StringCase{"placeholder unterminated", RegValue{regtype::kSz, Raw(u"-")}, u"Default", true},
        StringCase{"placeholder as binary", RegValue{regtype::kBinary, {'-', 0}}, u"Default", true},
        StringCase{"not quite the placeholder", RegValue{regtype::kSz, TextToRegBytes(u"-- ")},
                   u"-- ", false},
        StringCase{"dword", RegValue{regtype::kDword, {'1', 0, '2', 0}}, u"12", false},
        StringCase{"dword zero", RegValue{regtype::kDword, {0, 0, 0, 0}}, u"", false},
        StringCase{"multi text keeps its inner zero",
                   RegValue{regtype::kMultiSz, TextToRegBytes(std::u16string(u"a\0b\0", 4))},
                   std::u16string(u"a\0b", 3), false},
        StringCase{"expandable is not expanded",
                   RegValue{regtype::kExpandSz, TextToRegBytes(u"%WINDIR%\\x.exe")},
                   u"%WINDIR%\\x.exe", false},
        StringCase{"binary", RegValue{regtype::kBinary, {0x3C, 0xD8, 0x00, 0xDC, 0xFF}},
                   u"\xD83C\xDC00", false},
        StringCase{"none", RegValue{regtype::kNone, {}}, u"", false}));

TEST(ReadStringValueOrDefault, AHugeValueIsReadWhole) {
    FakeRegistry registry;
    // 524288 characters make 1 MiB of data plus the terminator, so a reader with a modest fixed
    // buffer would fail or cut the text.
    std::u16string big(512 * 1024, u'x');
    registry.PutString(kCurrentUser, kPath, u"Files", big);
    std::u16string text;
    EXPECT_TRUE(ReadStringValueOrDefault(registry, u"Files", kCurrentUser, kPath, text, u"-", u""));
    EXPECT_EQ(text, big);
}

// Reads on a protected key: the value is delivered, nothing is written, the key is not created.
TEST(RegistryReads, AKeyThatMayNotBeWrittenIsReadButNotCompleted) {
    FakeRegistry registry;
    registry.PutString(kLocalMachine, kPath, u"Name", u"Picture Viewer");
    registry.PutString(kLocalMachine, kPath, u"Prog", u"-");
    registry.PutDword(kLocalMachine, kPath, u"Activ", 0);
    // Reading stays allowed, while storing a default or creating a key does not.
    registry.DenyAccess(kLocalMachine, kPath, regaccess::kSetValue | regaccess::kCreateSubKey);

    std::u16string text;
    EXPECT_TRUE(
        ReadStringValueOrDefault(registry, u"Name", kLocalMachine, kPath, text, u"-", u"D"));
    EXPECT_EQ(text, u"Picture Viewer");
    // The default is delivered although it could not be stored. The false result reports the
    // failed completion, not a missing output.
    EXPECT_FALSE(
        ReadStringValueOrDefault(registry, u"Prog", kLocalMachine, kPath, text, u"-", u"D"));
    EXPECT_EQ(text, u"D");
    EXPECT_FALSE(
        ReadStringValueOrDefault(registry, u"Files", kLocalMachine, kPath, text, u"-", u"D"));
    EXPECT_EQ(text, u"D");
    // Neither the stored 0 nor the default 1, so both reads below must assign it.
    std::uint32_t number = 7;
    EXPECT_TRUE(ReadDwordValueOrDefault(registry, u"Activ", kLocalMachine, kPath, number));
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(ReadDwordValueOrDefault(registry, u"Devs", kLocalMachine, kPath, number));
    EXPECT_EQ(number, 1u);

    // The placeholder is still there and the two missing values were not added.
    EXPECT_EQ(registry.GetString(kLocalMachine, kPath, u"Prog"), u"-");
    EXPECT_FALSE(registry.GetValue(kLocalMachine, kPath, u"Files"));
    EXPECT_FALSE(registry.GetValue(kLocalMachine, kPath, u"Devs"));
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// Unlike a refused completion, a key that cannot be opened also gives false but leaves the output
// unset. A caller that goes on after false must therefore give the variable a usable value
// beforehand.
TEST(RegistryReads, AKeyThatCannotBeOpenedLeavesTheOutputAlone) {
    FakeRegistry registry;
    registry.PutString(kLocalMachine, kPath, u"Name", u"Picture Viewer");
    registry.DenyAccess(kLocalMachine, kPath, regaccess::kQueryValue);
    std::u16string text = u"untouched";
    std::uint32_t number = 7;
    EXPECT_FALSE(
        ReadStringValueOrDefault(registry, u"Name", kLocalMachine, kPath, text, u"-", u"D"));
    EXPECT_FALSE(ReadDwordValueOrDefault(registry, u"Activ", kLocalMachine, kPath, number));
    EXPECT_EQ(text, u"untouched");
    EXPECT_EQ(number, 7u);

    // Below a parent that refuses new subkeys, a missing key is neither created nor read.
    registry.DenyAccess(kCurrentUser, u"Locked", regaccess::kCreateSubKey);
    // The read would have to create the key first, and the parent denies that, so not even the
    // default is delivered.
    EXPECT_FALSE(ReadStringValueOrDefault(registry, u"Name", kCurrentUser, u"Locked\\New", text,
                                          u"-", u"D"));
    EXPECT_EQ(text, u"untouched");
    EXPECT_FALSE(registry.HasKey(kCurrentUser, u"Locked\\New"));
}

// A null root selects the current user, so the values must turn up there and the machine's root
// must stay without the key.
TEST(RegistryReads, AMissingKeyIsCreatedAndCompletedAndANullRootIsTheCurrentUser) {
    FakeRegistry registry;
    std::u16string text;
    std::uint32_t number = 0;
    EXPECT_TRUE(ReadStringValueOrDefault(registry, u"Name", kNoKey, kPath, text, u"-", u""));
    EXPECT_TRUE(ReadDwordValueOrDefault(registry, u"Activ", kNoKey, kPath, number));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(number, 1u);
    // The text was empty before the call as well, so it is this stored value that proves the
    // completion: an empty default is written like any other.
    EXPECT_EQ(registry.GetString(kCurrentUser, kPath, u"Name"), u"");
    EXPECT_EQ(registry.GetDword(kCurrentUser, kPath, u"Activ"), 1u);
    EXPECT_FALSE(registry.HasKey(kLocalMachine, kPath));
}

// One stored value, the number it reads as, and whether the read replaces it with 1.
struct DwordCase {
    const char* label;
    std::optional<RegValue> stored;
    std::uint32_t number;
    bool completed;  // replaced by the REG_DWORD 1
};

void PrintTo(const DwordCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadDwordValue : public ::testing::TestWithParam<DwordCase> {};

// Up to four bytes count as a little-endian number with missing high bytes taken as zero. More
// than four bytes, or the number 0xFFFFFFFF, are treated like a missing value: the output becomes
// 1 and a REG_DWORD 1 is stored in its place.
TEST_P(ReadDwordValue, ReadsAtMostFourBytesOfAnyValue) {
    const DwordCase& c = GetParam();
    FakeRegistry registry;
    registry.PutKey(kCurrentUser, kPath);
    if (c.stored) {
        registry.PutValue(kCurrentUser, kPath, u"Activ", c.stored->type, c.stored->data);
    }
    // Nonzero high bytes reveal a read that fills just the low ones: the single byte 7 would then
    // give 0xDEADBE07 instead of 7.
    std::uint32_t number = 0xDEADBEEF;
    EXPECT_TRUE(ReadDwordValueOrDefault(registry, u"Activ", kCurrentUser, kPath, number));
    EXPECT_EQ(number, c.number);
    std::optional<RegValue> after = registry.GetValue(kCurrentUser, kPath, u"Activ");
    ASSERT_TRUE(after);
    if (c.completed) {
        EXPECT_EQ(after->type, regtype::kDword);
        EXPECT_EQ(after->data, (Bytes{1, 0, 0, 0}));
    } else {
        EXPECT_EQ(after->type, c.stored->type);
        EXPECT_EQ(after->data, c.stored->data);
    }
}

// Size decides, not type. Text "0" is 30 00 00 00, four bytes, and reads as 0x30, while text "10"
// needs six bytes and is replaced by 1, just like the eight-byte zero. Three bytes of 0xFF give
// 0x00FFFFFF, which is not the all-ones number and stays; no bytes at all read as 0.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadDwordValue,
    ::testing::Values(
        DwordCase{"missing", std::nullopt, 1, true},
        DwordCase{"zero", RegValue{regtype::kDword, {0, 0, 0, 0}}, 0, false},
        DwordCase{"five", RegValue{regtype::kDword, {5, 0, 0, 0}}, 5, false},
        DwordCase{"all ones", RegValue{regtype::kDword, {0xFF, 0xFF, 0xFF, 0xFF}}, 1, true},
        DwordCase{"all ones but one", RegValue{regtype::kDword, {0xFE, 0xFF, 0xFF, 0xFF}},
                  0xFFFFFFFE, false},
        DwordCase{"all ones as binary", RegValue{regtype::kBinary, {0xFF, 0xFF, 0xFF, 0xFF}}, 1,
                  true},
        // A text of one character is its character code plus the terminator: never zero.
        DwordCase{"text 0", RegValue{regtype::kSz, TextToRegBytes(u"0")}, 0x30, false},
        DwordCase{"text 1", RegValue{regtype::kSz, TextToRegBytes(u"1")}, 0x31, false},
        DwordCase{"text 10", RegValue{regtype::kSz, TextToRegBytes(u"10")}, 1, true},
        DwordCase{"empty text", RegValue{regtype::kSz, TextToRegBytes(u"")}, 0, false},
        DwordCase{"qword zero", RegValue{regtype::kQword, Bytes(8, 0)}, 1, true},
        DwordCase{"one byte", RegValue{regtype::kBinary, {7}}, 7, false},
        DwordCase{"three bytes of ones", RegValue{regtype::kBinary, {0xFF, 0xFF, 0xFF}}, 0x00FFFFFF,
                  false},
        DwordCase{"no bytes", RegValue{regtype::kDword, {}}, 0, false}));

TEST(RegistryWrites, TextsCarryTheirTerminatorAndNumbersFourBytes) {
    FakeRegistry registry;
    // No key was put beforehand, so the write creates it. The write functions take the path before
    // the root and the value name, whereas the reads take name, root, path.
    EXPECT_TRUE(WriteStringValue(registry, kPath, kNoKey, u"Files", u"<1>298;"));
    EXPECT_TRUE(WriteStringValue(registry, kPath, kCurrentUser, u"Devs", u""));
    EXPECT_TRUE(WriteDwordValue(registry, kPath, kCurrentUser, u"Activ", 0x01020304));
    auto files = registry.GetValue(kCurrentUser, kPath, u"Files");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->type, regtype::kSz);
    EXPECT_EQ(files->data, Plus(Raw(u"<1>298;"), {0, 0}));
    auto devs = registry.GetValue(kCurrentUser, kPath, u"Devs");
    ASSERT_TRUE(devs);
    EXPECT_EQ(devs->data, (Bytes{0, 0}));
    auto activ = registry.GetValue(kCurrentUser, kPath, u"Activ");
    ASSERT_TRUE(activ);
    EXPECT_EQ(activ->type, regtype::kDword);
    // Lowest byte first: 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(activ->data, (Bytes{4, 3, 2, 1}));

    registry.DenyAccess(kCurrentUser, u"Locked", regaccess::kSetValue | regaccess::kCreateSubKey);
    EXPECT_FALSE(WriteStringValue(registry, u"Locked", kCurrentUser, u"v", u"x"));
    // Here the missing right is the one to create Sub, while the write above lacks the right to
    // set a value.
    EXPECT_FALSE(WriteDwordValue(registry, u"Locked\\Sub", kCurrentUser, u"v", 1));
    EXPECT_FALSE(registry.GetValue(kCurrentUser, u"Locked", u"v"));
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST(OpenOrCreateKey, CreatesOnlyWhenAskedTo) {
    FakeRegistry registry;
    EXPECT_FALSE(OpenOrCreateKey(registry, u"A\\B", kCurrentUser, regaccess::kRead, false));
    // Looking for "A" rather than "A\B" shows that no parent was created on the way either.
    EXPECT_FALSE(registry.HasKey(kCurrentUser, u"A"));
    {
        // The inner block ends the life of the returned key and so closes its handle before the
        // final count.
        RegKey key = OpenOrCreateKey(registry, u"A\\B", kNoKey, regaccess::kAllAccess, true);
        EXPECT_TRUE(key);
        EXPECT_TRUE(registry.HasKey(kCurrentUser, u"A\\B"));
    }
    // Key names are compared without regard to case, so "a\b" opens the key created as "A\B".
    EXPECT_TRUE(OpenOrCreateKey(registry, u"a\\b", kCurrentUser, regaccess::kRead, false));
    registry.DenyAccess(kCurrentUser, u"A\\B", regaccess::kSetValue);
    // Permission to create does not help here: the key exists, but the write access asked for is
    // denied, so the result is empty.
    EXPECT_FALSE(OpenOrCreateKey(registry, u"A\\B", kCurrentUser, regaccess::kWrite, true));
    EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

class EnumSubkeyNamesTest : public ::testing::Test {
protected:
    // Runs after the member initialisers, so the names declared further down are ready for use.
    void SetUp() override {
        for (const std::u16string& name : names) {
            registry.PutKey(kCurrentUser, u"L\\" + name);
        }
        key = OpenOrCreateKey(registry, u"L", kCurrentUser, regaccess::kRead, false);
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise
        // enumerate with an empty key.
        ASSERT_TRUE(key);
    }

    FakeRegistry registry;
    // The two lengths mark the limit: a name of 254 characters is listed, one of 255 is left out
    // without failing the enumeration.
    const std::u16string longest = std::u16string(254, u'n');
    const std::u16string tooLong = std::u16string(255, u'o');
    // Uses the two texts above, and members are initialised in order of declaration, so it must
    // stay below them.
    std::vector<std::u16string> names{u"b", longest, tooLong, u"A", u"2.0", u"\x00E4 x.y"};
    // Declared after the registry and therefore destroyed before it, so the handle is closed while
    // its registry still exists.
    RegKey key;
};

TEST_F(EnumSubkeyNamesTest, ListsDistinctNamesInEnumerationOrderAndSkipsOverlongOnes) {
    // New names are appended and existing entries are kept. The key's "b" is not added again, and
    // the "B" already present stays although it differs just in case.
    std::vector<std::u16string> list{u"b", u"B"};
    EXPECT_TRUE(EnumSubkeyNames(registry, key.Get(), list));
    EXPECT_EQ(list,
              (std::vector<std::u16string>{u"b", u"B", u"2.0", u"A", longest, u"\x00E4 x.y"}));
}

TEST_F(EnumSubkeyNamesTest, AKeyThatMayNotBeEnumeratedGivesNothing) {
    // The same key opened without the right to enumerate, so the refusal comes from the handle's
    // access and not from a missing key.
    RegKey valuesOnly =
        OpenOrCreateKey(registry, u"L", kCurrentUser, regaccess::kQueryValue, false);
    ASSERT_TRUE(valuesOnly);
    std::vector<std::u16string> list;
    EXPECT_FALSE(EnumSubkeyNames(registry, valuesOnly.Get(), list));
    EXPECT_TRUE(list.empty());
}

}  // namespace
