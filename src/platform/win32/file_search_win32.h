#pragma once
// The wildcard file search over FindFirstFileW, FindNextFileW and FindClose.
#include "platform/file_search.h"

namespace platform {

class Win32FileSearch final : public IFileSearch {
public:
    std::unique_ptr<IFileEnumeration> Find(std::u16string_view pattern, Status* error) override;
};

}  // namespace platform
