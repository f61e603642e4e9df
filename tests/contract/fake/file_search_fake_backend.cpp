/*
 * Runs the file search contract against a fake that starts with a single scratch folder. The rig
 * puts the names it is given below that folder, and searches go to the same fake.
 */
#include "contract/file_search_contract.h"
#include "platform/fake/file_search_fake.h"

namespace {

struct FakeFileSearchRig final : FileSearchRig {
    FakeFileSearchRig() { search.AddFolder(u"C:\\scratch"); }
    platform::IFileSearch& Search() override { return search; }
    // The closing backslash lets a name be appended directly: "x.abc" becomes C:\scratch\x.abc.
    std::u16string Root() override { return u"C:\\scratch\\"; }
    void AddFile(std::u16string_view name, std::u16string_view shortName,
                 std::uint32_t attributes) override {
        search.AddFile(Root() + std::u16string(name), shortName, attributes);
    }
    void AddFolder(std::u16string_view name) override {
        search.AddFolder(Root() + std::u16string(name));
    }
    // Answering false makes the contract assert its short-name cases instead of skipping them.
    bool MayMakeShortNames() override { return false; }
    bool IsWine() override { return false; }

    platform::FakeFileSearch search;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, FileSearchContract,
                         ::testing::Values(FileSearchBackend{
                             "Fake", [] { return std::make_unique<FakeFileSearchRig>(); }}),
                         FileSearchBackendName);
