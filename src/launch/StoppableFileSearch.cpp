/*
 * Wraps another file search so that a stop request is checked before a search begins and again
 * before each name is fetched. An enumeration owns the wrapped one and holds a copy of the token,
 * which shares its stop state.
 */
#include "launch/StoppableFileSearch.h"

namespace {

class StoppableEnumeration final : public platform::IFileEnumeration {
public:
    StoppableEnumeration(std::unique_ptr<platform::IFileEnumeration> inner, std::stop_token stop)
        : inner_(std::move(inner)), stop_(std::move(stop)) {}

    bool Next(platform::FoundFile* found) override {
        // The stop is tested first, so the wrapped enumeration is not asked again after it.
        return !stop_.stop_requested() && inner_->Next(found);
    }

private:
    std::unique_ptr<platform::IFileEnumeration> inner_;
    std::stop_token stop_;
};

}  // namespace

std::unique_ptr<platform::IFileEnumeration> CStoppableFileSearch::Find(std::u16string_view pattern,
                                                                       platform::Status* error) {
    if (stop_.stop_requested()) {
        *error = platform::kOperationAborted;
        return nullptr;
    }
    std::unique_ptr<platform::IFileEnumeration> found = files_.Find(pattern, error);
    if (!found) {
        return nullptr;
    }
    return std::make_unique<StoppableEnumeration>(std::move(found), stop_);
}
