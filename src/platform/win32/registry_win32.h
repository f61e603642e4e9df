/*
 * Declares a stateless adapter whose calls report through a returned Status and out parameters. It
 * does not track the keys it opens, so each one obtained from OpenKey or CreateKey must be given
 * to CloseKey by the caller.
 */
#pragma once
// The registry port over the real registry. Handles given out are the system's HKEYs.
#include "platform/registry.h"

namespace platform {

class Win32Registry final : public IRegistry {
public:
    Status OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                   RegHandle* result) override;
    Status CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                     RegHandle* result) override;
    Status CloseKey(RegHandle key) override;
    // The size is capacity on entry and byte count on return; type and size may be null.
    Status QueryValue(RegHandle key, std::u16string_view name, std::uint32_t* type,
                      std::uint8_t* data, std::uint32_t* size) override;
    Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t size) override;
    Status DeleteValue(RegHandle key, std::u16string_view name) override;
    Status DeleteKey(RegHandle parent, std::u16string_view subKey) override;
    // Indexes shift when subkeys are added or deleted during a walk.
    Status EnumKey(RegHandle key, std::uint32_t index, char16_t* name,
                   std::uint32_t* nameChars) override;
};

}  // namespace platform
