#pragma once
// The modules contract: what the agent relies on from the loader and the resources, checked
// against the fake natively and against the system under Wine. Both backends hold the test
// modules of tests/modules in the folder of the running program.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/modules.h"

struct ModulesBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IModules>()> make;
};

inline void PrintTo(const ModulesBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class ModulesContract : public ::testing::TestWithParam<ModulesBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a file of the program's folder; the load is released at the end of the test.
    platform::ModuleHandle Load(std::u16string_view fileName);

    std::unique_ptr<platform::IModules> modules;
    std::vector<platform::ModuleRef> loaded;
};

inline std::string ModulesBackendName(const ::testing::TestParamInfo<ModulesBackend>& info) {
    return info.param.name;
}
