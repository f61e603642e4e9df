#pragma once
// A file search that gives up once the window has ended: a match over a medium with very many
// files then ends after the name at hand instead of listing the rest for nobody.
#include <memory>
#include <stop_token>

#include "platform/file_search.h"

class CStoppableFileSearch final : public platform::IFileSearch {
public:
    CStoppableFileSearch(platform::IFileSearch& files, std::stop_token stop)
        : files_(files), stop_(std::move(stop)) {}

    // Null with kOperationAborted once a stop was requested; the enumeration it gives ends there
    // too.
    std::unique_ptr<platform::IFileEnumeration> Find(std::u16string_view pattern,
                                                     platform::Status* error) override;

private:
    platform::IFileSearch& files_;
    std::stop_token stop_;
};
