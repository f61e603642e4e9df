/*
 * Builds a FakeModules with three module files in its executable folder and runs the modules
 * contract against it. All three start from the same texts, and each departs in its own way:
 * another version, text 201 missing, or no function that writes a version.
 */
#include "contract/modules_contract.h"
#include "modules/test_module_texts.h"
#include "platform/fake/modules_fake.h"

namespace {

// The test modules of tests/modules, as the fake holds them.
std::unique_ptr<platform::IModules> MakeFakeModules() {
    auto modules = std::make_unique<platform::FakeModules>();
    const std::u16string folder = modules->ExecutableFolder();
    const std::map<std::uint32_t, std::u16string> all = {
        {200, u"" FW_TEST_TEXT_200},
        {201, u"" FW_TEST_TEXT_201},
        {FW_TEST_TEXT_LONG_ID, u"" FW_TEST_TEXT_LONG},
    };
    platform::FakeModuleImage wrongVersion{platform::WritesVersion(u"" FW_TEST_WRONG_VERSION), all};
    platform::FakeModuleImage no201{platform::WritesVersion(u"" FW_TEST_RIGHT_VERSION), all};
    // The image owns a copy of the texts, so `all` keeps 201 for the image built next.
    no201.strings.erase(201);
    platform::FakeModuleImage noExport{nullptr, all};
    modules->AddFile(folder + u"" FW_TEST_MODULE_WRONG_VERSION, wrongVersion);
    modules->AddFile(folder + u"" FW_TEST_MODULE_NO_201, no201);
    modules->AddFile(folder + u"" FW_TEST_MODULE_NO_EXPORT, noExport);
    return modules;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, ModulesContract,
                         ::testing::Values(ModulesBackend{"Fake", MakeFakeModules}),
                         ModulesBackendName);
