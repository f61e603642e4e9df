#include "launch/StoppableFileSearch.h"

namespace {

class StoppableEnumeration final : public platform::IFileEnumeration {
public:
    StoppableEnumeration(std::unique_ptr<platform::IFileEnumeration> inner, std::stop_token stop,
                         std::function<bool()> ended)
        : inner_(std::move(inner)), stop_(std::move(stop)), ended_(std::move(ended)) {}

    bool Next(platform::FoundFile* found) override {
        return !stop_.stop_requested() && !ended_() && inner_->Next(found);
    }

private:
    std::unique_ptr<platform::IFileEnumeration> inner_;
    std::stop_token stop_;
    std::function<bool()> ended_;
};

}  // namespace

CStoppableFileSearch::CStoppableFileSearch(platform::IFileSearch& files, std::stop_token stop,
                                           std::function<bool()> expired)
    : files_(files), stop_(std::move(stop)), isExpired_(std::move(expired)) {}

std::unique_ptr<platform::IFileEnumeration> CStoppableFileSearch::Find(std::u16string_view pattern,
                                                                       platform::Status* error) {
    // Once up, the time stays up: the answer is kept, so the clock is asked once a name.
    auto ended = [isExpired = isExpired_, expired = expired_] {
        if (!*expired && isExpired && isExpired()) {
            *expired = true;
        }
        return *expired;
    };
    if (stop_.stop_requested() || ended()) {
        *error = platform::kOperationAborted;
        return nullptr;
    }
    std::unique_ptr<platform::IFileEnumeration> found = files_.Find(pattern, error);
    if (!found) {
        return nullptr;
    }
    return std::make_unique<StoppableEnumeration>(std::move(found), stop_, std::move(ended));
}
