#pragma once
// Strings of a resource module, read straight from its string table.
#include "platform/resource_strings.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32ResourceStrings final : public IResourceStrings {
public:
    explicit Win32ResourceStrings(HMODULE module) : module_(module) {}
    std::u16string LoadStringResource(std::uint32_t id) override;

private:
    HMODULE module_;
};

}  // namespace platform
