// The administrator's word as the registry holds it: which values hold an arrival back, which
// hive decides, and what a damaged value counts as.
#include "config/Policies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake/registry_fake.h"
#include "platform/volumes.h"

namespace {

using platform::kCurrentUser;
using platform::kLocalMachine;
using platform::RegHandle;
namespace regtype = platform::regtype;
namespace drivetype = platform::drivetype;

struct Value {
    RegHandle root;
    const char16_t* key;
    const char16_t* name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> Dword(std::uint32_t value) {
    const auto bytes = platform::DwordToRegBytes(value);
    return {bytes.begin(), bytes.end()};
}

Value MachineTypes(std::uint32_t bits) {
    return {kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
            regtype::kDword, Dword(bits)};
}
Value UserTypes(std::uint32_t bits) {
    return {kCurrentUser, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
            regtype::kDword, Dword(bits)};
}

const policy::Arrival kRemovable{false, drivetype::kRemovable};
const policy::Arrival kFixed{false, drivetype::kFixed};
const policy::Arrival kRemote{false, drivetype::kRemote};
const policy::Arrival kCdrom{false, drivetype::kCdrom};
const policy::Arrival kRamdisk{false, drivetype::kRamdisk};
const policy::Arrival kUnknown{false, drivetype::kUnknown};
const policy::Arrival kDevice{true, 0};

struct Case {
    const char* what;
    std::vector<Value> values;
    policy::Arrival arrival;
    // The value that holds it back and its hive; null: it starts.
    const char16_t* heldBy;
    policy::Hive hive = policy::Hive::kMachine;
};

class PolicyTable : public ::testing::TestWithParam<Case> {};

TEST_P(PolicyTable, HoldsBackOrStarts) {
    const Case& c = GetParam();
    platform::FakeRegistry registry;
    for (const Value& value : c.values) {
        registry.PutValue(value.root, value.key, value.name, value.type, value.data);
    }
    const std::optional<policy::Reading> held =
        policy::HoldsBack(policy::ReadAutoStartPolicies(registry), c.arrival);
    if (c.heldBy == nullptr) {
        EXPECT_FALSE(held.has_value())
            << c.what << ": held by " << std::string(held->name.begin(), held->name.end());
        return;
    }
    ASSERT_TRUE(held.has_value()) << c.what;
    EXPECT_EQ(held->name, std::u16string_view(c.heldBy)) << c.what;
    EXPECT_EQ(held->hive, c.hive) << c.what;
}

using policy::Hive;

INSTANTIATE_TEST_SUITE_P(
    Values, PolicyTable,
    ::testing::Values(
        Case{"nothing set", {}, kRemovable, nullptr},
        Case{"nothing set, a device", {}, kDevice, nullptr},
        // The drive-type bits, each against its own type and another one.
        Case{"0: every type on", {MachineTypes(0)}, kRemovable, nullptr},
        Case{"0x04 removable", {MachineTypes(0x04)}, kRemovable, policy::kNoDriveTypeAutoRun},
        Case{"0x04 leaves fixed", {MachineTypes(0x04)}, kFixed, nullptr},
        Case{"0x08 fixed", {MachineTypes(0x08)}, kFixed, policy::kNoDriveTypeAutoRun},
        Case{"0x10 remote", {MachineTypes(0x10)}, kRemote, policy::kNoDriveTypeAutoRun},
        Case{"0x20 CD-ROM", {MachineTypes(0x20)}, kCdrom, policy::kNoDriveTypeAutoRun},
        Case{"0x20 leaves removable", {MachineTypes(0x20)}, kRemovable, nullptr},
        Case{"0x40 RAM disk", {MachineTypes(0x40)}, kRamdisk, policy::kNoDriveTypeAutoRun},
        Case{"0x01 unknown", {MachineTypes(0x01)}, kUnknown, policy::kNoDriveTypeAutoRun},
        Case{"0x80 unknown too", {MachineTypes(0x80)}, kUnknown, policy::kNoDriveTypeAutoRun},
        Case{"0x80 leaves removable", {MachineTypes(0x80)}, kRemovable, nullptr},
        Case{"0x95, the system's own default",
             {MachineTypes(0x95)},
             kRemovable,
             policy::kNoDriveTypeAutoRun},
        Case{"0xFF every drive", {MachineTypes(0xFF)}, kCdrom, policy::kNoDriveTypeAutoRun},
        Case{"0xFF is about drives, not devices", {MachineTypes(0xFF)}, kDevice, nullptr},
        // The hives: the machine's value decides, also a machine's 0 over a user's 0xFF.
        Case{"the user's alone",
             {UserTypes(0xFF)},
             kRemovable,
             policy::kNoDriveTypeAutoRun,
             Hive::kUser},
        Case{"machine over user",
             {MachineTypes(0xFF), UserTypes(0)},
             kRemovable,
             policy::kNoDriveTypeAutoRun},
        Case{
            "a machine's 0 lets it start", {MachineTypes(0), UserTypes(0xFF)}, kRemovable, nullptr},
        // Damaged values count as absent, and the other hive decides.
        Case{"a 4-byte REG_BINARY counts",
             {{kLocalMachine,
               policy::kExplorerPoliciesKey,
               policy::kNoDriveTypeAutoRun,
               regtype::kBinary,
               {0xFF, 0, 0, 0}}},
             kRemovable,
             policy::kNoDriveTypeAutoRun},
        Case{"a 2-byte REG_BINARY is damaged",
             {{kLocalMachine,
               policy::kExplorerPoliciesKey,
               policy::kNoDriveTypeAutoRun,
               regtype::kBinary,
               {0xFF, 0}}},
             kRemovable,
             nullptr},
        Case{"a REG_SZ is damaged",
             {{kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
               regtype::kSz, platform::TextToRegBytes(u"0xFF")}},
             kRemovable,
             nullptr},
        Case{"REG_DWORD_BIG_ENDIAN is damaged",
             {{kLocalMachine,
               policy::kExplorerPoliciesKey,
               policy::kNoDriveTypeAutoRun,
               5,
               {0, 0, 0, 0xFF}}},
             kRemovable,
             nullptr},
        Case{"a REG_QWORD is damaged",
             {{kLocalMachine,
               policy::kExplorerPoliciesKey,
               policy::kNoDriveTypeAutoRun,
               regtype::kQword,
               {0xFF, 0, 0, 0, 0, 0, 0, 0}}},
             kRemovable,
             nullptr},
        Case{"a REG_DWORD of 3 bytes is damaged",
             {{kLocalMachine,
               policy::kExplorerPoliciesKey,
               policy::kNoDriveTypeAutoRun,
               regtype::kDword,
               {0xFF, 0, 0}}},
             kRemovable,
             nullptr},
        Case{"a damaged machine's value leaves the user's",
             {{kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
               regtype::kSz, platform::TextToRegBytes(u"0")},
              UserTypes(0x04)},
             kRemovable,
             policy::kNoDriveTypeAutoRun,
             Hive::kUser},
        // NoAutorun: every medium, no device.
        Case{"NoAutorun 1",
             {{kCurrentUser, policy::kExplorerPoliciesKey, policy::kNoAutorun, regtype::kDword,
               Dword(1)}},
             kFixed,
             policy::kNoAutorun,
             Hive::kUser},
        Case{"NoAutorun 0",
             {{kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoAutorun, regtype::kDword,
               Dword(0)}},
             kFixed,
             nullptr},
        Case{"NoAutorun leaves devices",
             {{kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoAutorun, regtype::kDword,
               Dword(1)}},
             kDevice,
             nullptr},
        // Non-volume devices: devices only.
        Case{"NoAutoplayfornonVolume 1, a device",
             {{kLocalMachine, policy::kWindowsExplorerPoliciesKey, policy::kNoAutoplayForNonVolume,
               regtype::kDword, Dword(1)}},
             kDevice,
             policy::kNoAutoplayForNonVolume},
        Case{"NoAutoplayfornonVolume 1 of the user",
             {{kCurrentUser, policy::kWindowsExplorerPoliciesKey, policy::kNoAutoplayForNonVolume,
               regtype::kDword, Dword(1)}},
             kDevice,
             policy::kNoAutoplayForNonVolume,
             Hive::kUser},
        Case{"NoAutoplayfornonVolume leaves media",
             {{kLocalMachine, policy::kWindowsExplorerPoliciesKey, policy::kNoAutoplayForNonVolume,
               regtype::kDword, Dword(1)}},
             kRemovable,
             nullptr},
        // The user's AutoPlay switch: everything; only the user's hive has it.
        Case{"DisableAutoplay 1, a medium",
             {{kCurrentUser, policy::kAutoplayHandlersKey, policy::kDisableAutoplay,
               regtype::kDword, Dword(1)}},
             kRemovable,
             policy::kDisableAutoplay,
             Hive::kUser},
        Case{"DisableAutoplay 1, a device",
             {{kCurrentUser, policy::kAutoplayHandlersKey, policy::kDisableAutoplay,
               regtype::kDword, Dword(1)}},
             kDevice,
             policy::kDisableAutoplay,
             Hive::kUser},
        Case{"DisableAutoplay 0",
             {{kCurrentUser, policy::kAutoplayHandlersKey, policy::kDisableAutoplay,
               regtype::kDword, Dword(0)}},
             kRemovable,
             nullptr},
        Case{"DisableAutoplay in the machine's hive is nobody's switch",
             {{kLocalMachine, policy::kAutoplayHandlersKey, policy::kDisableAutoplay,
               regtype::kDword, Dword(1)}},
             kRemovable,
             nullptr},
        // The agent's own: everything, before the system's switches.
        Case{"the agent's NoAutomaticStarts",
             {{kLocalMachine, policy::kAgentKey, policy::kNoAutomaticStarts, regtype::kDword,
               Dword(1)},
              MachineTypes(0xFF)},
             kDevice,
             policy::kNoAutomaticStarts},
        Case{"the agent's NoAutomaticStarts of the user",
             {{kCurrentUser, policy::kAgentKey, policy::kNoAutomaticStarts, regtype::kDword,
               Dword(1)}},
             kRemovable,
             policy::kNoAutomaticStarts,
             Hive::kUser},
        Case{"the machine's 0 over the user's 1",
             {{kLocalMachine, policy::kAgentKey, policy::kNoAutomaticStarts, regtype::kDword,
               Dword(0)},
              {kCurrentUser, policy::kAgentKey, policy::kNoAutomaticStarts, regtype::kDword,
               Dword(1)}},
             kRemovable,
             nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(AgentPolicies, EachIsReadAtItsMomentMachineBeforeUser) {
    platform::FakeRegistry registry;
    EXPECT_FALSE(policy::SettingsLocked(registry));
    EXPECT_FALSE(policy::ForcedAutomaticStart(registry));
    EXPECT_FALSE(policy::ForcedLanguage(registry));

    registry.PutDword(kCurrentUser, policy::kAgentKey, policy::kLockSettings, 1);
    registry.PutDword(kCurrentUser, policy::kAgentKey, policy::kAutomaticStart, 1);
    registry.PutString(kCurrentUser, policy::kAgentKey, policy::kLanguage, u"FRA");
    ASSERT_TRUE(policy::SettingsLocked(registry));
    EXPECT_EQ(policy::SettingsLocked(registry)->hive, Hive::kUser);
    EXPECT_EQ(policy::ForcedAutomaticStart(registry), std::optional<bool>(true));
    EXPECT_EQ(policy::ForcedLanguage(registry)->text, u"FRA");

    // The machine's values decide, a 0 too.
    registry.PutDword(kLocalMachine, policy::kAgentKey, policy::kLockSettings, 0);
    registry.PutDword(kLocalMachine, policy::kAgentKey, policy::kAutomaticStart, 0);
    registry.PutString(kLocalMachine, policy::kAgentKey, policy::kLanguage, u"JPN");
    EXPECT_FALSE(policy::SettingsLocked(registry));
    EXPECT_EQ(policy::ForcedAutomaticStart(registry), std::optional<bool>(false));
    EXPECT_EQ(policy::ForcedLanguage(registry)->text, u"JPN");
    EXPECT_EQ(policy::ForcedLanguage(registry)->hive, Hive::kMachine);
}

TEST(AgentPolicies, ALanguageIsATextOfItsOwnSizeAndAnythingElseIsDamaged) {
    struct TextCase {
        const char* what;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
        policy::ValueState state;
        std::u16string text;
    };
    const std::u16string tooLong(policy::kMaxTextChars + 1, u'A');
    const TextCase cases[] = {
        {"a text", regtype::kSz, platform::TextToRegBytes(u"DEU"), policy::ValueState::kSet,
         u"DEU"},
        {"without terminator",
         regtype::kSz,
         {'E', 0, 'N', 0, 'U', 0},
         policy::ValueState::kSet,
         u"ENU"},
        {"empty", regtype::kSz, platform::TextToRegBytes(u""), policy::ValueState::kAbsent, u""},
        {"a number", regtype::kDword, Dword(7), policy::ValueState::kDamaged, u""},
        {"an expandable text", regtype::kExpandSz, platform::TextToRegBytes(u"DEU"),
         policy::ValueState::kDamaged, u""},
        {"too long", regtype::kSz, platform::TextToRegBytes(tooLong), policy::ValueState::kDamaged,
         u""},
    };
    for (const TextCase& c : cases) {
        platform::FakeRegistry registry;
        registry.PutValue(kLocalMachine, policy::kAgentKey, policy::kLanguage, c.type, c.data);
        const policy::Reading reading =
            policy::ReadText(registry, Hive::kMachine, policy::kAgentKey, policy::kLanguage);
        EXPECT_EQ(reading.state, c.state) << c.what;
        EXPECT_EQ(reading.text, c.text) << c.what;
    }
}

TEST(AgentPolicies, ADeniedKeyIsAbsent) {
    platform::FakeRegistry registry;
    registry.PutDword(kLocalMachine, policy::kAgentKey, policy::kLockSettings, 1);
    registry.DenyAccess(kLocalMachine, policy::kAgentKey, platform::regaccess::kQueryValue);
    EXPECT_EQ(policy::ReadNumber(registry, Hive::kMachine, policy::kAgentKey, policy::kLockSettings)
                  .state,
              policy::ValueState::kAbsent);
    EXPECT_FALSE(policy::SettingsLocked(registry));
}

}  // namespace
