#pragma once
// The registry contract: what the agent relies on from the registry, checked against the fake
// natively and against the real registry under Wine. Every test works in a scratch key below
// HKEY_CURRENT_USER that is removed afterwards.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"

struct RegistryBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IRegistry>()> make;
};

inline void PrintTo(const RegistryBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class RegistryContract : public ::testing::TestWithParam<RegistryBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // The names of the scratch key's subkeys, in the order the registry enumerates them.
    void EnumerateScratch(std::vector<std::u16string>& names);
    // Deletes a key and everything below it.
    void DeleteTree(platform::RegHandle parent, const std::u16string& name);

    std::unique_ptr<platform::IRegistry> registry;
    std::u16string scratchPath;  // below HKEY_CURRENT_USER
    platform::RegKey scratch;    // the scratch key, all access
};

inline std::string RegistryBackendName(const ::testing::TestParamInfo<RegistryBackend>& info) {
    return info.param.name;
}
