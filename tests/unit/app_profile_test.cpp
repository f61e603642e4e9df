#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_identity.h"
#include "platform/fake/registry_fake.h"
#include "profile/AppProfile.h"

using namespace platform;

namespace {

// As the profile spells it: "Software", not the "SOFTWARE" of the identity's key paths.
constexpr std::u16string_view kRoot = FW_U16("Software\\" FW_REGISTRY_COMPANY "\\" FW_PROFILE_NAME);

class AppProfileTest : public ::testing::Test {
protected:
    FakeRegistry registry;
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
};

TEST_F(AppProfileTest, MissingValuesGiveTheDefaultAndCreateTheSection) {
    EXPECT_EQ(profile.RootPath(), kRoot);
    // Even a read creates the section, as the next line shows. That check spells the root as the
    // identity does, so it also needs key names to match without regard to case.
    EXPECT_EQ(profile.GetInt(u"Settings", u"Autorun", 1), 1u);
    EXPECT_TRUE(registry.HasKey(kCurrentUser, FW_U16(FW_PROFILE_ROOT "\\Settings")));
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL", u"???"), u"???");
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL"), u"");
}

TEST_F(AppProfileTest, WrittenValuesReadBack) {
    EXPECT_TRUE(profile.WriteInt(u"Settings", u"Autorun", 0));
    EXPECT_EQ(profile.GetInt(u"Settings", u"Autorun", 1), 0u);
    EXPECT_EQ(registry.GetDword(kCurrentUser, FW_U16(FW_PROFILE_ROOT "\\Settings"), u"Autorun"),
              0u);
    EXPECT_TRUE(profile.WriteString(u"Landessprache", u"DLL", u"prg517u_ENU.dll"));
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL"), u"prg517u_ENU.dll");
    auto stored =
        registry.GetValue(kCurrentUser, FW_U16(FW_PROFILE_ROOT "\\Landessprache"), u"DLL");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, regtype::kSz);
    // The name has 15 characters; with the closing zero that makes 16 UTF-16 units, or 32 bytes.
    EXPECT_EQ(stored->data.size(), (15u + 1) * 2) << "text and its terminator";
}

TEST_F(AppProfileTest, ValuesOfAnotherShapeCountAsMissing) {
    const std::u16string section = std::u16string(kRoot) + u"\\S";
    // A number needs both the DWORD type and four bytes: "short" has the type but two bytes,
    // "binary" four bytes but the wrong type, and the text "12" is not converted.
    registry.PutValue(kCurrentUser, section, u"short", regtype::kDword, {1, 2});
    registry.PutValue(kCurrentUser, section, u"binary", regtype::kBinary, {1, 0, 0, 0});
    registry.PutString(kCurrentUser, section, u"text", u"12");
    registry.PutDword(kCurrentUser, section, u"number", 7);
    // Strings are read more leniently, and these three do not give the default. Of the five bytes,
    // the odd last one is dropped, leaving "ab"; a zero inside ends the text at "a"; and the
    // expandable type is accepted, its "%" returned as it stands.
    registry.PutValue(kCurrentUser, section, u"unterminated", regtype::kSz, {'a', 0, 'b', 0, 'c'});
    registry.PutValue(kCurrentUser, section, u"inner zero", regtype::kSz, {'a', 0, 0, 0, 'b', 0});
    registry.PutValue(kCurrentUser, section, u"expand", regtype::kExpandSz, {'%', 0, 0, 0});
    EXPECT_EQ(profile.GetInt(u"S", u"short", 9), 9u);
    EXPECT_EQ(profile.GetInt(u"S", u"binary", 9), 9u);
    EXPECT_EQ(profile.GetInt(u"S", u"text", 9), 9u);
    EXPECT_EQ(profile.GetInt(u"S", u"number", 9), 7u);
    EXPECT_EQ(profile.GetString(u"S", u"number", u"d"), u"d");
    EXPECT_EQ(profile.GetString(u"S", u"unterminated"), u"ab");
    EXPECT_EQ(profile.GetString(u"S", u"inner zero"), u"a");
    EXPECT_EQ(profile.GetString(u"S", u"expand"), u"%");
}

// A text is read whole whatever its length, with or without its terminator, on both sides of the
// size that one query reads.
TEST_F(AppProfileTest, TextsOfEveryLengthReadWhole) {
    const std::u16string section = std::u16string(kRoot) + u"\\S";
    for (std::size_t length : {0u, 1u, 126u, 127u, 128u, 129u, 4000u}) {
        for (bool terminated : {true, false}) {
            std::u16string text;
            for (std::size_t i = 0; i < length; ++i) {
                text.push_back(static_cast<char16_t>(u'a' + i % 26));
            }
            std::vector<std::uint8_t> bytes;
            for (char16_t c : text) {
                bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            if (terminated) {
                bytes.insert(bytes.end(), {0, 0});
            }
            registry.PutValue(kCurrentUser, section, u"text", regtype::kSz, bytes);
            EXPECT_EQ(profile.GetString(u"S", u"text", u"d"), text)
                << length << (terminated ? " terminated" : " unterminated");
        }
    }
}

TEST_F(AppProfileTest, UnwritableProfileFailsWritesAndReadsDefaults) {
    // With no right to create keys below the root, no section can come into being. The last read
    // gives its default 1, not the 0 that the refused write carried.
    registry.DenyAccess(kCurrentUser, kRoot, regaccess::kCreateSubKey);
    EXPECT_FALSE(profile.WriteInt(u"Settings", u"Autorun", 0));
    EXPECT_FALSE(profile.WriteString(u"Settings", u"x", u"y"));
    EXPECT_EQ(profile.GetInt(u"Settings", u"Autorun", 1), 1u);
}

// A section an administrator left the user to read only: its values are read, writes fail, and
// a section the user may not even read gives the defaults.
TEST_F(AppProfileTest, ASectionTheUserMayOnlyReadIsReadAndNotWritten) {
    const std::u16string locked = std::u16string(kRoot) + u"\\Landessprache";
    registry.PutString(kCurrentUser, locked, u"DLL", u"prg517u_ENU.dll");
    registry.PutDword(kCurrentUser, locked, u"Number", 7);
    // Only setting values is denied, so a read that asked for write access as well would fail here
    // and wrongly give the defaults.
    registry.DenyAccess(kCurrentUser, locked, regaccess::kSetValue);
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL"), u"prg517u_ENU.dll");
    EXPECT_EQ(profile.GetInt(u"Landessprache", u"Number", 1), 7u);
    EXPECT_FALSE(profile.WriteString(u"Landessprache", u"DLL", u"prg517u_DEU.dll"));
    EXPECT_FALSE(profile.WriteInt(u"Landessprache", u"Number", 1));
    // Looks past the profile into the registry: the refused write has left the old selection in
    // place.
    EXPECT_EQ(registry.GetString(kCurrentUser, locked, u"DLL"), u"prg517u_ENU.dll");

    // Now reading is refused too. The values are still stored, so "none" and 1 instead of the
    // stored name and 7 prove that the refusal itself leads to the defaults.
    registry.DenyAccess(kCurrentUser, locked, regaccess::kQueryValue);
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL", u"none"), u"none");
    EXPECT_EQ(profile.GetInt(u"Landessprache", u"Number", 1), 1u);
}

}  // namespace
