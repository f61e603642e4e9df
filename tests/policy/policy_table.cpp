// Prints the agent's policy reader's table, one policy a line: key, value name and registry type
// ("REG_DWORD", "REG_SZ"), as check-template.sh compares it with the administrative template.
#include <cstdio>
#include <string>

#include "config/Policies.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

}  // namespace

int main() {
    for (const policy::AgentPolicy& entry : policy::AgentPolicies()) {
        const char* type = entry.registryType == platform::regtype::kDword ? "REG_DWORD"
                           : entry.registryType == platform::regtype::kSz  ? "REG_SZ"
                                                                           : "?";
        std::printf("%s|%s|%s\n", Narrow(policy::kAgentKey).c_str(), Narrow(entry.name).c_str(),
                    type);
    }
    return 0;
}
