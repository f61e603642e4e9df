#pragma once
// The registry as the check tool sees it: every read passes through, every change is refused as
// the system refuses it on a key the user may only read. The configuration's load completes
// missing values where it may write; through this view it takes the read-only road it takes on a
// protected machine part, delivers the same values and leaves the registry as it found it, so
// that running the tool never changes what the agent will load.
#include "platform/registry.h"

namespace check {

class ReadOnlyRegistry final : public platform::IRegistry {
public:
    explicit ReadOnlyRegistry(platform::IRegistry& inner) : inner_(inner) {}

    // Opens that ask for any right to change the key are refused.
    platform::Status OpenKey(platform::RegHandle parent, std::u16string_view subKey,
                             std::uint32_t access, platform::RegHandle* result) override;
    // Never creates: an existing key is opened as by OpenKey, a missing one stays missing.
    platform::Status CreateKey(platform::RegHandle parent, std::u16string_view subKey,
                               std::uint32_t access, platform::RegHandle* result) override;
    platform::Status CloseKey(platform::RegHandle key) override { return inner_.CloseKey(key); }
    platform::Status QueryValue(platform::RegHandle key, std::u16string_view name,
                                std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* size) override {
        return inner_.QueryValue(key, name, type, data, size);
    }
    platform::Status SetValue(platform::RegHandle, std::u16string_view, std::uint32_t,
                              const std::uint8_t*, std::uint32_t) override {
        return platform::kAccessDenied;
    }
    platform::Status DeleteValue(platform::RegHandle, std::u16string_view) override {
        return platform::kAccessDenied;
    }
    platform::Status DeleteKey(platform::RegHandle, std::u16string_view) override {
        return platform::kAccessDenied;
    }
    platform::Status EnumKey(platform::RegHandle key, std::uint32_t index, char16_t* name,
                             std::uint32_t* nameChars) override {
        return inner_.EnumKey(key, index, name, nameChars);
    }

private:
    platform::IRegistry& inner_;
};

}  // namespace check
