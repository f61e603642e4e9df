#pragma once
// Texts by number from a table; a missing number is recorded and answered with an empty text,
// as the agent's loader does after its message.
#include <map>
#include <vector>

#include "platform/text_loader.h"

namespace platform {

class FakeTextLoader final : public ITextLoader {
public:
    FakeTextLoader() = default;
    explicit FakeTextLoader(std::map<std::uint32_t, std::u16string> table)
        : texts(std::move(table)) {}

    std::u16string LoadText(std::uint32_t id) override {
        auto it = texts.find(id);
        if (it == texts.end() || it->second.empty()) {
            missing.push_back(id);
            return {};
        }
        return it->second;
    }

    std::map<std::uint32_t, std::u16string> texts;
    std::vector<std::uint32_t> missing;
};

}  // namespace platform
