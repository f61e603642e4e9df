#pragma once
// A file search that gives up once the window has ended, the match is abandoned (its medium was
// removed, a newer event overtook it) or its time is up: a match over a medium with very many files
// then ends after the name at hand instead of listing the rest for nobody, and a medium that stops
// answering between two names holds the worker no longer than the bound. A single call that the
// system does not give back cannot be cut short here.
#include <functional>
#include <memory>
#include <stop_token>

#include "platform/file_search.h"

class CStoppableFileSearch final : public platform::IFileSearch {
public:
    // `expired` answers whether the search's time is up; none: it never is.
    CStoppableFileSearch(platform::IFileSearch& files, std::stop_token stop,
                         std::function<bool()> expired = {});

    // Null with kOperationAborted once a stop was requested or the time is up; the enumeration it
    // gives ends there too.
    std::unique_ptr<platform::IFileEnumeration> Find(std::u16string_view pattern,
                                                     platform::Status* error) override;

    // The search was cut short because its time was up.
    bool Expired() const { return *expired_; }

private:
    platform::IFileSearch& files_;
    std::stop_token stop_;
    std::function<bool()> isExpired_;
    std::shared_ptr<bool> expired_ = std::make_shared<bool>(false);
};
