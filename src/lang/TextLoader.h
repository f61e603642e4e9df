#pragma once
// Texts by number from the current language module. The agent's loader reports a missing text
// itself and answers with an empty text, so a caller never has to handle a failure.
#include <cstdint>
#include <string>

class ITextLoader {
public:
    virtual ~ITextLoader() = default;
    virtual std::u16string LoadText(std::uint32_t id) = 0;
};
