#pragma once
// The administrator's word, as the registry holds it: the system's AutoPlay switch and policies,
// and the agent's own policies. Nothing here is cached: each caller reads at the moment it
// decides (a medium's or device's arrival, the properties dialog's opening, the start), so that
// a policy refreshed while the user works counts from the next decision on.
//
// A value counts only in the type and size its policy has. A number is a REG_DWORD of four
// bytes, or a REG_BINARY of four bytes (little-endian), as older tools wrote the drive-type
// switch; a text is a REG_SZ. Anything else (a text where a number belongs, two bytes,
// REG_DWORD_BIG_ENDIAN, REG_QWORD) is damaged and counts as absent, in whichever hive it is: the
// other hive's value then decides. Where both hives hold a value, the machine's decides.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw_policies.h"
#include "platform/registry.h"

namespace policy {

enum class Hive { kMachine, kUser };
// "HKLM" or "HKCU".
std::u16string_view HiveName(Hive hive);

// How a value was found.
enum class ValueState {
    kAbsent,   // no key, no value, or no right to read it
    kSet,      // of the policy's type and size
    kDamaged,  // there, but of another type or size: counts as absent
};

// One value of a policy in one hive.
struct Reading {
    std::u16string_view key;   // below the hive
    std::u16string_view name;  // the value's name
    Hive hive = Hive::kMachine;
    ValueState state = ValueState::kAbsent;
    std::uint32_t number = 0;  // of a number that is set
    std::u16string text;       // of a text that is set
};

// A number: REG_DWORD or REG_BINARY of four bytes.
Reading ReadNumber(platform::IRegistry& registry, Hive hive, std::u16string_view key,
                   std::u16string_view name);
// A text: REG_SZ, up to its first zero character; an empty one is absent, one longer than
// kMaxTextChars damaged.
inline constexpr std::uint32_t kMaxTextChars = 256;
Reading ReadText(platform::IRegistry& registry, Hive hive, std::u16string_view key,
                 std::u16string_view name);
// The value that decides: the machine's when it is set, else the user's when it is set.
std::optional<Reading> Deciding(const std::vector<Reading>& readings);

// --- The system's switches. ---
inline constexpr char16_t kExplorerPoliciesKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
// "Turn off Autoplay": one bit per drive type, bit n for GetDriveType's value n; 0x80 stands for
// the unknown types too. Machine, then user.
inline constexpr char16_t kNoDriveTypeAutoRun[] = u"NoDriveTypeAutoRun";
// Non-zero: no automatic start for any medium. Machine, then user.
inline constexpr char16_t kNoAutorun[] = u"NoAutorun";
inline constexpr char16_t kWindowsExplorerPoliciesKey[] =
    u"Software\\Policies\\Microsoft\\Windows\\Explorer";
// "Disallow Autoplay for non-volume devices": non-zero: none for devices. Machine, then user.
inline constexpr char16_t kNoAutoplayForNonVolume[] = u"NoAutoplayfornonVolume";
inline constexpr char16_t kAutoplayHandlersKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers";
// The user's "Use AutoPlay for all media and devices" off: non-zero. The user's hive only.
inline constexpr char16_t kDisableAutoplay[] = u"DisableAutoplay";
inline constexpr std::uint32_t kUnknownTypesBit = 0x80;

// --- The agent's own policies, from the table of the administrative template. ---
inline constexpr char16_t kAgentKey[] = u"" FW_POLICY_KEY;
enum class AgentPolicyKind { kSwitch, kLanguage };
struct AgentPolicy {
    std::u16string_view name;  // the policy's and its value's
    AgentPolicyKind kind;
    std::uint32_t registryType;  // what the template writes
};
#define FW_POLICY_NAME(name, kind) inline constexpr char16_t k##name[] = u"" #name;
FW_POLICY_TABLE(FW_POLICY_NAME)
#undef FW_POLICY_NAME
// Every policy of the template, in its order.
const std::vector<AgentPolicy>& AgentPolicies();

// What an arrival is, for the switches that tell media and devices apart.
struct Arrival {
    bool device = false;          // a device (not a volume); else a medium
    std::uint32_t driveType = 0;  // a medium's, from GetDriveType
};

// Every value that bears on the automatic start of an arrival, in the order they are weighed:
// the agent's NoAutomaticStarts, then the system's NoDriveTypeAutoRun, NoAutorun,
// NoAutoplayfornonVolume (each machine, then user) and the user's DisableAutoplay.
std::vector<Reading> ReadAutoStartPolicies(platform::IRegistry& registry);
// The value that keeps the arrival from starting anything or showing the chooser by itself, or
// none. Where both hives hold one, the machine's decides (a machine's 0 lets it start).
std::optional<Reading> HoldsBack(const std::vector<Reading>& readings, const Arrival& arrival);

// The two readings (machine, user) of one of the agent's policies.
std::vector<Reading> ReadAgentPolicy(platform::IRegistry& registry, const AgentPolicy& policy);
// LockSettings, deciding: the properties dialog changes nothing.
std::optional<Reading> SettingsLocked(platform::IRegistry& registry);
// AutomaticStart, deciding: true forces the automatic start on, false off; none: the user's
// switch decides.
std::optional<bool> ForcedAutomaticStart(platform::IRegistry& registry);
// Language, deciding: the code as stored (whether a module has it is the languages' business).
std::optional<Reading> ForcedLanguage(platform::IRegistry& registry);

}  // namespace policy
