#include "config/Policies.h"

#include <array>

namespace policy {

namespace {

platform::RegHandle Root(Hive hive) {
    return hive == Hive::kMachine ? platform::kLocalMachine : platform::kCurrentUser;
}

std::vector<Reading> MachineThenUser(platform::IRegistry& registry, std::u16string_view key,
                                     std::u16string_view name) {
    return {ReadNumber(registry, Hive::kMachine, key, name),
            ReadNumber(registry, Hive::kUser, key, name)};
}

// The deciding reading of one value among many.
std::optional<Reading> DecidingOf(const std::vector<Reading>& readings, std::u16string_view key,
                                  std::u16string_view name) {
    std::vector<Reading> of;
    for (const Reading& reading : readings) {
        if (reading.key == key && reading.name == name) {
            of.push_back(reading);
        }
    }
    return Deciding(of);
}

bool DriveTypeSwitchedOff(std::uint32_t bits, std::uint32_t driveType) {
    // Bit n stands for GetDriveType's value n; the unknown types (0, and any the system adds
    // later) also have 0x80 of their own.
    const bool unknown = driveType == 0 || driveType > 6;
    return (driveType < 32 && (bits & (1u << driveType)) != 0) ||
           (unknown && (bits & kUnknownTypesBit) != 0);
}

}  // namespace

std::u16string_view HiveName(Hive hive) {
    return hive == Hive::kMachine ? u"HKLM" : u"HKCU";
}

Reading ReadNumber(platform::IRegistry& registry, Hive hive, std::u16string_view key,
                   std::u16string_view name) {
    Reading reading;
    reading.key = key;
    reading.name = name;
    reading.hive = hive;
    platform::RegKey opened =
        platform::OpenRegKey(registry, Root(hive), key, platform::regaccess::kQueryValue);
    if (!opened) {
        return reading;
    }
    std::array<std::uint8_t, 8> data{};
    std::uint32_t type = platform::regtype::kNone;
    std::uint32_t size = static_cast<std::uint32_t>(data.size());
    const platform::Status status =
        registry.QueryValue(opened.Get(), name, &type, data.data(), &size);
    if (status == platform::kMoreData) {
        reading.state = ValueState::kDamaged;
        return reading;
    }
    if (status != platform::kSuccess) {
        return reading;
    }
    if ((type != platform::regtype::kDword && type != platform::regtype::kBinary) || size != 4) {
        reading.state = ValueState::kDamaged;
        return reading;
    }
    reading.state = ValueState::kSet;
    reading.number =
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return reading;
}

Reading ReadText(platform::IRegistry& registry, Hive hive, std::u16string_view key,
                 std::u16string_view name) {
    Reading reading;
    reading.key = key;
    reading.name = name;
    reading.hive = hive;
    platform::RegKey opened =
        platform::OpenRegKey(registry, Root(hive), key, platform::regaccess::kQueryValue);
    if (!opened) {
        return reading;
    }
    // Room for the longest text and its terminator, and one character more to see a longer one.
    std::array<char16_t, kMaxTextChars + 2> buffer{};
    std::uint32_t type = platform::regtype::kNone;
    std::uint32_t size = static_cast<std::uint32_t>(buffer.size() * sizeof(char16_t));
    const platform::Status status = registry.QueryValue(
        opened.Get(), name, &type, reinterpret_cast<std::uint8_t*>(buffer.data()), &size);
    if (status == platform::kMoreData) {
        reading.state = ValueState::kDamaged;
        return reading;
    }
    if (status != platform::kSuccess) {
        return reading;
    }
    if (type != platform::regtype::kSz) {
        reading.state = ValueState::kDamaged;
        return reading;
    }
    std::u16string text(buffer.data(), size / sizeof(char16_t));
    text = text.substr(0, text.find(u'\0'));
    if (text.size() > kMaxTextChars) {
        reading.state = ValueState::kDamaged;
    } else if (!text.empty()) {
        reading.state = ValueState::kSet;
        reading.text = std::move(text);
    }
    return reading;
}

std::optional<Reading> Deciding(const std::vector<Reading>& readings) {
    for (Hive hive : {Hive::kMachine, Hive::kUser}) {
        for (const Reading& reading : readings) {
            if (reading.hive == hive && reading.state == ValueState::kSet) {
                return reading;
            }
        }
    }
    return std::nullopt;
}

const std::vector<AgentPolicy>& AgentPolicies() {
    static const std::vector<AgentPolicy> policies = {
#define FW_POLICY_ROW(name, kind)                                                         \
    AgentPolicy{k##name,                                                                  \
                std::u16string_view(u"" #kind) == u"switch" ? AgentPolicyKind::kSwitch    \
                                                            : AgentPolicyKind::kLanguage, \
                std::u16string_view(u"" #kind) == u"switch" ? platform::regtype::kDword   \
                                                            : platform::regtype::kSz},
        FW_POLICY_TABLE(FW_POLICY_ROW)
#undef FW_POLICY_ROW
    };
    return policies;
}

std::vector<Reading> ReadAutoStartPolicies(platform::IRegistry& registry) {
    std::vector<Reading> readings = MachineThenUser(registry, kAgentKey, kNoAutomaticStarts);
    for (auto [key, name] : {std::pair<std::u16string_view, std::u16string_view>{
                                 kExplorerPoliciesKey, kNoDriveTypeAutoRun},
                             {kExplorerPoliciesKey, kNoAutorun},
                             {kWindowsExplorerPoliciesKey, kNoAutoplayForNonVolume}}) {
        for (Reading& reading : MachineThenUser(registry, key, name)) {
            readings.push_back(std::move(reading));
        }
    }
    readings.push_back(ReadNumber(registry, Hive::kUser, kAutoplayHandlersKey, kDisableAutoplay));
    return readings;
}

std::optional<Reading> HoldsBack(const std::vector<Reading>& readings, const Arrival& arrival) {
    if (auto agent = DecidingOf(readings, kAgentKey, kNoAutomaticStarts);
        agent && agent->number != 0) {
        return agent;
    }
    if (!arrival.device) {
        if (auto types = DecidingOf(readings, kExplorerPoliciesKey, kNoDriveTypeAutoRun);
            types && DriveTypeSwitchedOff(types->number, arrival.driveType)) {
            return types;
        }
        if (auto autorun = DecidingOf(readings, kExplorerPoliciesKey, kNoAutorun);
            autorun && autorun->number != 0) {
            return autorun;
        }
    } else if (auto devices =
                   DecidingOf(readings, kWindowsExplorerPoliciesKey, kNoAutoplayForNonVolume);
               devices && devices->number != 0) {
        return devices;
    }
    if (auto user = DecidingOf(readings, kAutoplayHandlersKey, kDisableAutoplay);
        user && user->number != 0) {
        return user;
    }
    return std::nullopt;
}

std::vector<Reading> ReadAgentPolicy(platform::IRegistry& registry, const AgentPolicy& policy) {
    if (policy.kind == AgentPolicyKind::kLanguage) {
        return {ReadText(registry, Hive::kMachine, kAgentKey, policy.name),
                ReadText(registry, Hive::kUser, kAgentKey, policy.name)};
    }
    return MachineThenUser(registry, kAgentKey, policy.name);
}

std::optional<Reading> SettingsLocked(platform::IRegistry& registry) {
    auto locked = Deciding(MachineThenUser(registry, kAgentKey, kLockSettings));
    if (locked && locked->number != 0) {
        return locked;
    }
    return std::nullopt;
}

std::optional<bool> ForcedAutomaticStart(platform::IRegistry& registry) {
    if (auto forced = Deciding(MachineThenUser(registry, kAgentKey, kAutomaticStart))) {
        return forced->number != 0;
    }
    return std::nullopt;
}

std::optional<Reading> ForcedLanguage(platform::IRegistry& registry) {
    return Deciding({ReadText(registry, Hive::kMachine, kAgentKey, kLanguage),
                     ReadText(registry, Hive::kUser, kAgentKey, kLanguage)});
}

}  // namespace policy
