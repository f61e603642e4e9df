#pragma once
// A string table in memory; a missing number reads as an empty text.
#include <map>

#include "platform/resource_strings.h"

namespace platform {

class FakeResourceStrings final : public IResourceStrings {
public:
    std::u16string LoadStringResource(std::uint32_t id) override {
        auto it = strings.find(id);
        return it == strings.end() ? std::u16string() : it->second;
    }

    std::map<std::uint32_t, std::u16string> strings;
};

}  // namespace platform
