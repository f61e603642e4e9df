#pragma once
// Wildcard file search as the system does it: a pattern such as "E:\*.abc" yields every directory
// entry whose long or short name matches, in the order the file system keeps them. Folders,
// hidden and system entries are not filtered out, and "." and ".." come back where the system
// gives them. Names are matched without regard to letter case.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

namespace fileattr {
inline constexpr std::uint32_t kReadOnly = 0x01;   // FILE_ATTRIBUTE_READONLY
inline constexpr std::uint32_t kHidden = 0x02;     // FILE_ATTRIBUTE_HIDDEN
inline constexpr std::uint32_t kSystem = 0x04;     // FILE_ATTRIBUTE_SYSTEM
inline constexpr std::uint32_t kDirectory = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t kArchive = 0x20;    // FILE_ATTRIBUTE_ARCHIVE
inline constexpr std::uint32_t kNormal = 0x80;     // FILE_ATTRIBUTE_NORMAL
}  // namespace fileattr

struct FoundFile {
    std::u16string name;       // the long name, without folder
    std::u16string shortName;  // the 8.3 name; empty when the entry has none
    std::uint32_t attributes = 0;
};

// An open search. The first entry is there when the search opens; the search is closed when the
// object goes.
class IFileEnumeration {
public:
    virtual ~IFileEnumeration() = default;
    // The current entry, then the next one each call: false past the last (FindNextFileW's
    // ERROR_NO_MORE_FILES) or on a failure, and `*found` is left alone then.
    virtual bool Next(FoundFile* found) = 0;
};

class IFileSearch {
public:
    virtual ~IFileSearch() = default;
    // FindFirstFileW on `pattern`, a folder path and a name pattern with "*" and "?". Null when
    // nothing matches (`*error` kFileNotFound), the folder does not exist (kPathNotFound) or the
    // search fails otherwise (the system's error).
    virtual std::unique_ptr<IFileEnumeration> Find(std::u16string_view pattern, Status* error) = 0;

    // Whether any directory entry matches `pattern`.
    bool Exists(std::u16string_view pattern) {
        Status error = kSuccess;
        return Find(pattern, &error) != nullptr;
    }
};

}  // namespace platform
