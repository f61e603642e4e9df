#pragma once
// The wildcard file search contract: the matching rules the matcher relies on, checked against
// the fake natively and against FindFirstFileW/FindNextFileW under Wine, in a scratch folder
// that each test fills.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_search.h"

// A scratch folder (not a drive root) and the search over it.
struct FileSearchRig {
    virtual ~FileSearchRig() = default;
    virtual platform::IFileSearch& Search() = 0;
    // The scratch folder, ending with a backslash.
    virtual std::u16string Root() = 0;
    // Creates a file in the scratch folder. `shortName` is the 8.3 name a file system that keeps
    // short names would give it; the system makes its own and ignores it.
    virtual void AddFile(std::u16string_view name, std::u16string_view shortName = {},
                         std::uint32_t attributes = platform::fileattr::kArchive) = 0;
    virtual void AddFolder(std::u16string_view name) = 0;
    // Where the system's behaviour differs from Windows, the fake follows Windows and the case
    // is skipped there.
    virtual bool IsWine() = 0;
    // Whether the file system may give a long name a short 8.3 name of its own, which patterns
    // match too.
    virtual bool MayMakeShortNames() = 0;
};

struct FileSearchBackend {
    const char* name;
    std::function<std::unique_ptr<FileSearchRig>()> make;
};

inline void PrintTo(const FileSearchBackend& backend, std::ostream* os) {
    *os << backend.name;
}

inline std::string FileSearchBackendName(const ::testing::TestParamInfo<FileSearchBackend>& info) {
    return info.param.name;
}

class FileSearchContract : public ::testing::TestWithParam<FileSearchBackend> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        ASSERT_NE(rig, nullptr);
    }
    platform::IFileSearch& Search() { return rig->Search(); }

    std::unique_ptr<FileSearchRig> rig;
};
