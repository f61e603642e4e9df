/*
 * Checks module loading, string resources, the version export and the choice of resource source on
 * the IModules that the test parameter's backend makes. Tests load files through Load, which keeps
 * a ModuleRef per load in loaded, so that a handle stays usable until TearDown. The resource
 * source is state that lasts beyond a single call: SetUp insists that none is set, and TearDown
 * clears it before the loads are released.
 */
#include "contract/modules_contract.h"

#include <algorithm>
#include <array>

#include "modules/test_module_texts.h"
#include "support/text.h"

using namespace platform;

void ModulesContract::SetUp() {
    modules = GetParam().make();
    ASSERT_EQ(modules->ResourceModule(), kNoModule);
}

// The order matters: the resource source is dropped while its module is still loaded, and the
// ModuleRefs go while the IModules they refer to still exists.
void ModulesContract::TearDown() {
    if (modules) {
        modules->SetResourceModule(kNoModule);
    }
    loaded.clear();
}

// A failed load is recorded as well and returned as kNoModule, so a test that needs the module has
// to check the handle first.
ModuleHandle ModulesContract::Load(std::u16string_view fileName) {
    ModuleHandle handle =
        modules->LoadModule(modules->ExecutableFolder() + std::u16string(fileName));
    loaded.emplace_back(*modules, handle);
    return handle;
}

TEST_P(ModulesContract, ExecutableFolderEndsInASeparator) {
    std::u16string folder = modules->ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == u'\\' || folder.back() == u'/') << Narrow(folder);
}

TEST_P(ModulesContract, MissingFileGivesNoModule) {
    EXPECT_EQ(Load(u"fw_testlang_absent.dll"), kNoModule);
}

TEST_P(ModulesContract, FileNamesMatchWithoutRegardToLetterCase) {
    EXPECT_NE(Load(u"FW_TESTLANG_NO201.DLL"), kNoModule);
}

TEST_P(ModulesContract, VersionExportWritesItsTextIntoTheBuffer) {
    // The empty u literal in front of each macro joins with it into one UTF-16 literal.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"" FW_TEST_MODULE_WRONG_VERSION, u"" FW_TEST_WRONG_VERSION},
        {u"" FW_TEST_MODULE_NO_201, u"" FW_TEST_RIGHT_VERSION},
    };
    for (const auto& [file, version] : cases) {
        SCOPED_TRACE(Narrow(file));
        ModuleHandle module = Load(file);
        ASSERT_NE(module, kNoModule);
        std::array<char16_t, 255> buffer{};
        // The capacity counts characters, 255 for the whole array, not bytes.
        EXPECT_TRUE(modules->CallVersionExport(module, buffer.data(), 255));
        EXPECT_EQ(std::u16string(buffer.data()), version);
    }
}

TEST_P(ModulesContract, MissingVersionExportLeavesTheBufferAlone) {
    ModuleHandle module = Load(u"" FW_TEST_MODULE_NO_EXPORT);
    ASSERT_NE(module, kNoModule);
    std::array<char16_t, 255> buffer;
    // The filler reveals even a lone terminator, which a zeroed buffer would hide.
    buffer.fill(u'#');
    EXPECT_FALSE(modules->CallVersionExport(module, buffer.data(), 255));
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char16_t c) { return c == u'#'; }));
}

TEST_P(ModulesContract, StringsComeByNumberAndMissingOnesAreEmpty) {
    ModuleHandle with201 = Load(u"" FW_TEST_MODULE_NO_EXPORT);
    ModuleHandle without201 = Load(u"" FW_TEST_MODULE_NO_201);
    ASSERT_NE(with201, kNoModule);
    ASSERT_NE(without201, kNoModule);

    // Windows stores string resources in blocks of 16 numbers. 200 and 201 share the block from
    // 192 to 207, so a module without 201 still has that block.
    EXPECT_EQ(modules->LoadStringResource(with201, 201), u"" FW_TEST_TEXT_201);
    EXPECT_EQ(modules->LoadStringResource(with201, 200), u"" FW_TEST_TEXT_200);
    EXPECT_EQ(modules->LoadStringResource(without201, 201), u"") << "a gap in an existing block";
    EXPECT_EQ(modules->LoadStringResource(without201, 200), u"" FW_TEST_TEXT_200);
    EXPECT_EQ(modules->LoadStringResource(with201, 30000), u"") << "no block at all";
    EXPECT_EQ(modules->LoadStringResource(with201, FW_TEST_TEXT_LONG_ID), u"" FW_TEST_TEXT_LONG)
        << "long texts come back whole";
    // 0x10000 + 201 cut to 16 bits is 201, which this module has, so a cut number would give that
    // text instead of an empty one.
    EXPECT_EQ(modules->LoadStringResource(with201, 0x10000 + 201), u"")
        << "a number beyond 16 bits does not wrap onto another text";
}

TEST_P(ModulesContract, TheProgramsOwnFileHasNoStringTable) {
    EXPECT_EQ(modules->LoadStringResource(kNoModule, 201), u"");
    EXPECT_FALSE(modules->CallVersionExport(kNoModule, nullptr, 0));
}

TEST_P(ModulesContract, ResourceSourceIsWhatWasLastSet) {
    ModuleHandle module = Load(u"" FW_TEST_MODULE_NO_EXPORT);
    ASSERT_NE(module, kNoModule);
    modules->SetResourceModule(module);
    EXPECT_EQ(modules->ResourceModule(), module);
    EXPECT_EQ(modules->LoadStringResource(modules->ResourceModule(), 201), u"" FW_TEST_TEXT_201);
    modules->SetResourceModule(kNoModule);
    EXPECT_EQ(modules->ResourceModule(), kNoModule);
}

TEST_P(ModulesContract, ReleasingTheResourceSourceFallsBackToTheProgram) {
    {
        // A local ModuleRef instead of Load, because the release has to happen at the closing
        // brace and not in TearDown.
        ModuleRef module(*modules, modules->LoadModule(modules->ExecutableFolder() +
                                                       u"" FW_TEST_MODULE_NO_EXPORT));
        ASSERT_TRUE(module);
        modules->SetResourceModule(module.Get());
    }
    EXPECT_EQ(modules->ResourceModule(), kNoModule);
}
