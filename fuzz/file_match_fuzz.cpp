// File specifications of launcher entries (alternatives, companions, wildcards) matched against
// the root folder of a medium whose entries also come from the input.
#include <algorithm>
#include <memory>

#include "config/FlaggedList.h"
#include "config/VazezozeData.h"
#include "fuzz_input.h"
#include "launch/Matcher.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"

namespace {

constexpr char16_t kRoot[] = u"M:\\";

// Names the system cannot hold in a folder would make the fake's tree ambiguous; the medium
// keeps only names a file system can have.
bool IsFileName(const std::u16string& name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char16_t c) {
        return c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' ||
               c == u'"' || c == u'<' || c == u'>' || c == u'|';
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    platform::FakeRegistry registry;
    CVazezozeData config(registry);
    platform::FakeFileSearch files;

    const int entryCount = 1 + input.Byte() % 3;
    for (int e = 0; e < entryCount; ++e) {
        auto item = std::make_unique<CVazezozeDataItem>();
        item->active = input.Byte() % 8 != 0;
        item->key = u"Entry" + std::u16string(1, static_cast<char16_t>(u'0' + e));
        item->name = u"Name";
        item->prog = u"prog.exe";
        item->files = vazezoze::ParseFlaggedList(input.Text(120));
        config.entries.AddOrReplace(std::move(item));
    }
    files.AddFolder(u"M:");
    // A pattern may reach into a folder, where the system also lists "." and "..".
    std::vector<std::u16string> names = {u".", u".."};
    const int fileCount = input.Byte() % 12;
    for (int f = 0; f < fileCount && !input.Empty(); ++f) {
        const std::uint8_t kind = input.Byte();
        std::u16string name = input.Text(40);
        if (!IsFileName(name)) {
            continue;
        }
        if (kind % 5 == 0) {
            files.AddFolder(kRoot + name);
        } else {
            std::u16string shortName = kind % 3 == 0 ? input.Text(12) : std::u16string();
            if (!shortName.empty() && !IsFileName(shortName)) {
                shortName.clear();
            }
            files.AddFile(kRoot + name, shortName);
        }
        names.push_back(name);
    }

    CVazezozeDataArray candidates;
    CMatchObserver silent;
    MatchFiles(config, kRoot, candidates, files, silent);

    FUZZ_CHECK(config.mediaRoot == kRoot);
    FUZZ_CHECK(candidates.GetCount() <= config.entries.GetCount());
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const CVazezozeDataItem& candidate = candidates.GetAt(i);
        FUZZ_CHECK(candidate.files.size() == 1 && candidate.devs.empty());
        FUZZ_CHECK(candidate.active);
        // The name handed over is one the medium holds.
        FUZZ_CHECK(std::find(names.begin(), names.end(), candidate.files[0]) != names.end());
    }
    FUZZ_CHECK(files.OpenSearches() == 0);
    return 0;
}
