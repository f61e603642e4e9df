/*
 * Checks how a device path becomes a vendor, a product and a text, and how the two numbers become
 * a device key. The parser asks the driver through the lookup first; a device found there with a
 * nonzero vendor supplies its own identity and leaves the path alone. Otherwise the path is
 * upper-cased in place and the numbers are read from its VID_ and PID_ parts. The fixture joins a
 * faked USB world, the lookup and the parser.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "combib/kvcom/KVNUM_T.h"
#include "detect/DeviceIdentity.h"
#include "platform/fake/text_loader_fake.h"
#include "support/text.h"
#include "support/usb_world.h"

namespace {

class DeviceIdentityTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so world must stay ahead of lookup, and lookup and
    // texts ahead of parser.
    UsbWorld world;
    CUsbDeviceLookup lookup{world.table, world.io};
    platform::FakeTextLoader texts{{{kTextBadHexCharacter, u"Unerlaubtes Zeichen '%s'"}}};
    CDeviceIdentityParser parser{lookup, texts};
};

// --- Paths the driver does not know: the identifiers are read from the path itself. ---

struct PathCase {
    const char* name;
    std::u16string path;
    // 0 when both identifiers were found, even with malformed digits; -1 when either is missing.
    int result;
    std::uint16_t vendor;
    std::uint16_t product;
};

void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name << " " << Narrow(c.path);
}

class IdentityFromPathTest : public DeviceIdentityTest,
                             public ::testing::WithParamInterface<PathCase> {};

std::u16string UpperAscii(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return text;
}

TEST_P(IdentityFromPathTest, ReadsTheIdentifiersAfterUpperCasingThePath) {
    const PathCase& c = GetParam();
    std::u16string path = c.path;
    // Filled beforehand so that a field the parser leaves untouched shows up, in the -1 cases too.
    DeviceIdentity identity{0x1111, 0x2222, u"stale"};
    EXPECT_EQ(parser.ParseDeviceIdentity(path, identity), c.result);
    EXPECT_EQ(path, UpperAscii(c.path));
    EXPECT_EQ(identity.vendor, c.vendor);
    EXPECT_EQ(identity.product, c.product);
    EXPECT_EQ(identity.deviceText, u"");
}

// An identifier at the very start of the path does not count, and without a vendor the product
// stays 0. Up to four characters are read as a hex prefix: 04D& gives 0x4D, and PID_1&VID_7C reads
// "1&VI" as 1. A minus sign wraps, -001 to 0xFFFF. The embedded zero needs the explicit length 25,
// and its literal is split because \0 followed by 4 would be read as one octal escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityFromPathTest,
    ::testing::Values(
        PathCase{"LowerCase",
                 u"\\\\?\\usb#vid_7c4e&pid_00c8#5&1&0&1#{70e6da79-30f8-4927-a422-29d2b9d98837}", 0,
                 0x7C4E, 0x00C8},
        PathCase{"UpperCase", u"\\\\?\\USB#VID_0908&PID_02BD#X", 0, 0x0908, 0x02BD},
        PathCase{"Empty", u"", -1, 0, 0}, PathCase{"ShorterThanAnIdentifier", u"VID", -1, 0, 0},
        PathCase{"VendorAtTheStartDoesNotCount", u"VID_7C4E&PID_00C8", -1, 0, 0},
        PathCase{"NoProductKeepsTheVendor", u"\\\\?\\USB#VID_7C4E#X", -1, 0x7C4E, 0},
        PathCase{"ProductAtTheStartDoesNotCount", u"PID_00C8&VID_7C4E", -1, 0x7C4E, 0},
        PathCase{"ProductBeforeVendor", u"\\\\?\\USB#PID_00C8&VID_7C4E", 0, 0x7C4E, 0x00C8},
        PathCase{"VendorAtTheVeryEnd", u"\\\\?\\USB#VID_", -1, 0, 0},
        PathCase{"ProductAtTheVeryEnd", u"\\\\?\\USB#VID_7C4E&PID_", 0, 0x7C4E, 0},
        PathCase{"FewerThanFourCharactersLeft", u"\\\\?\\USB#PID_1&VID_7C", 0, 0x7C, 1},
        PathCase{"MalformedDigitsGiveTheirHexPrefix", u"\\\\?\\USB#VID_04D&&PID_ZZZZ", 0, 0x4D, 0},
        PathCase{"DigitsNotLetters", u"\\\\?\\USB#VID_GHIJ&PID_0001", 0, 0, 1},
        PathCase{"NonAsciiCharacter", u"\\\\?\\USB#VID_\u00E47C4&PID_00C8", 0, 0, 0x00C8},
        PathCase{"OnlyFourCharactersCount", u"\\\\?\\USB#VID_7C4E1&PID_00C8F", 0, 0x7C4E, 0x00C8},
        PathCase{"LeadingBlankAndPrefix", u"\\\\?\\USB#VID_ 7C4&PID_0X1F", 0, 0x07C4, 0x1F},
        PathCase{"NegativeNumberKeepsTheLow16Bits", u"\\\\?\\USB#VID_-001&PID_0001", 0, 0xFFFF, 1},
        PathCase{"EmbeddedZeroCharacter",
                 std::u16string(u"\\\\?\\USB#VID_7\0"
                                u"4E&PID_0001",
                                25),
                 0, 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The stray & in 04D& makes the conversion ask for the bad-character text. A loader that lacks it
// records the text as missing, but the result is still 0 and the vendor 0x4D.
TEST_F(DeviceIdentityTest, MalformedDigitsAreConvertedWithTheTextLoaderAtHand) {
    std::u16string path = u"\\\\?\\USB#VID_04D&&PID_00C8";
    DeviceIdentity identity;
    parser.ParseDeviceIdentity(path, identity);
    EXPECT_TRUE(texts.missing.empty());
    platform::FakeTextLoader empty;
    CDeviceIdentityParser withoutTexts(lookup, empty);
    path = u"\\\\?\\USB#VID_04D&&PID_00C8";
    EXPECT_EQ(withoutTexts.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(identity.vendor, 0x4D);
    EXPECT_EQ(empty.missing, (std::vector<std::uint32_t>{kTextBadHexCharacter}));
}

// --- Devices the driver finds: the identity is the device's own. ---

TEST_F(DeviceIdentityTest, ADeviceFoundByTheDriverKeepsItsPathAndGivesItsText) {
    // The device reports product 0x012C while its path says 0x00C8, so the expected number can
    // only come from the device.
    world.AddUsbDevice(kSensorPath, 0x7C4E, 0x012C, u"Messfühler");
    std::u16string path = kSensorPath;  // its identifiers say product 0x00C8
    DeviceIdentity identity;
    EXPECT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(path, kSensorPath);
    EXPECT_EQ(identity.vendor, 0x7C4E);
    EXPECT_EQ(identity.product, 0x012C);
    EXPECT_EQ(identity.deviceText, u"Messfühler");
    EXPECT_TRUE(world.AllClosed());
}

TEST_F(DeviceIdentityTest, ADeviceWithoutTextKeepsTheNumbersItSent) {
    // Neither the empty text nor the failing descriptor request may send the parser back to the
    // path, whose identifiers differ.
    world.AddUsbDevice(kSensorPath, 0x0908, 0x02BD, u"").descriptorFailures[{3, 0}] =
        platform::kGenFailure;
    std::u16string path = kSensorPath;
    DeviceIdentity identity;
    EXPECT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(path, kSensorPath);
    EXPECT_EQ(identity.vendor, 0x0908);
    EXPECT_EQ(identity.product, 0x02BD);
    EXPECT_EQ(identity.deviceText, u"");
}

// Vendor 0 counts as no identity: both numbers are taken from the path, which is upper-cased on
// the way, while the text already read from the device stays.
TEST_F(DeviceIdentityTest, ADeviceReportingVendorZeroIsReadFromItsPathButKeepsItsText) {
    world.AddUsbDevice(kSensorPath, 0x0000, 0x0001, u"Prototyp");
    std::u16string path = kSensorPath;
    DeviceIdentity identity;
    EXPECT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(path, UpperAscii(kSensorPath));
    EXPECT_EQ(identity.vendor, 0x7C4E);
    EXPECT_EQ(identity.product, 0x00C8);
    EXPECT_EQ(identity.deviceText, u"Prototyp");
}

// --- Device keys ---

struct KeyCase {
    std::uint16_t vendor;
    std::uint16_t product;
    std::optional<std::u16string> key;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << std::hex << c.vendor << "/" << c.product;
}

class DeviceKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DeviceKeyTest, FollowsTheKeyTable) {
    EXPECT_EQ(DeviceKeyFor(GetParam().vendor, GetParam().product), GetParam().key);
}

// Vendor 0x7C4E gives the product in decimal, 0x00C8 as 200, and product 0 is a valid key. Vendor
// 0x0908 has a key for 0x02BD, the same 298 that product 298 of 0x7C4E gets, but none for its
// neighbour 0x02BC.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceKeyTest,
    ::testing::Values(KeyCase{0x7C4E, 0x00C8, u"200"}, KeyCase{0x7C4E, 0, u"0"},
                      KeyCase{0x7C4E, 298, u"298"}, KeyCase{0x7C4E, 0xFFFF, u"65535"},
                      KeyCase{0x0908, 0x02BD, u"298"}, KeyCase{0x0908, 0x02BC, std::nullopt},
                      KeyCase{0x0908, 0x7C4E, std::nullopt}, KeyCase{0x0000, 0x02BD, std::nullopt},
                      KeyCase{0x7C4F, 0x00C8, std::nullopt}));

// Joins both halves: pid_00c8 is read as 0x00C8, which is 200 in decimal, and the upper-casing
// reaches the part in braces as well.
TEST_F(DeviceIdentityTest, ALowerCaseArrivalPathTheDriverDoesNotKnowGivesKey200) {
    std::u16string path =
        u"\\\\?\\usb#vid_7c4e&pid_00c8#5&1&0&1#{70e6da79-30f8-4927-a422-29d2b9d98837}";
    DeviceIdentity identity;
    ASSERT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(path, u"\\\\?\\USB#VID_7C4E&PID_00C8#5&1&0&1#{70E6DA79-30F8-4927-A422-29D2B9D98837}");
    EXPECT_EQ(DeviceKeyFor(identity.vendor, identity.product), u"200");
    EXPECT_EQ(identity.deviceText, u"");
}

}  // namespace
