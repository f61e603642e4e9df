#pragma once
// A small directory tree in memory behind the wildcard file search, with the system's matching
// rules: letter case does not count; "?" and "*" keep the meanings the system gives them in a
// search pattern ("?" before a dot or at the end may also match nothing, "*." stops at the last
// dot of a name, "*.*" matches names without a dot too); a pattern matches an entry when it
// matches its long or its short name. Folders other than a drive root hold "." and "..".
#include <map>
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace platform {

class FakeFileSearch final : public IFileSearch {
public:
    std::unique_ptr<IFileEnumeration> Find(std::u16string_view pattern, Status* error) override;

    // --- Set-up and inspection ---

    // Paths are absolute ("M:\data.abc"); missing folders on the way are created. Entries of a
    // folder are enumerated in the order they were added.
    void AddFolder(std::u16string_view path, std::uint32_t attributes = fileattr::kDirectory);
    void AddFile(std::u16string_view path, std::u16string_view shortName = {},
                 std::uint32_t attributes = fileattr::kArchive);
    // Removes a whole drive ("M:") or folder with everything below it.
    void RemoveTree(std::u16string_view path);

    // Every search fails with this error when set (a drive without a medium, for example).
    Status failure = kSuccess;
    // Every pattern searched, in order.
    std::vector<std::u16string> patterns;
    int OpenSearches() const { return openSearches_; }

    // Whether a name pattern matches one name, by the system's rules (exposed for the tests of
    // the fake itself).
    static bool Matches(std::u16string_view namePattern, std::u16string_view name);

private:
    struct Folder {
        std::vector<FoundFile> entries;
    };
    Folder& EnsureFolder(std::u16string_view path);
    void AddEntry(std::u16string_view path, FoundFile entry);

    std::map<std::u16string, Folder> folders_;  // by upper-cased path without final backslash
    int openSearches_ = 0;
};

}  // namespace platform
