#include "platform/registry.h"

namespace platform {

RegKey OpenRegKey(IRegistry& registry, RegHandle parent, std::u16string_view subKey,
                  std::uint32_t access) {
    RegHandle handle = kNoKey;
    if (registry.OpenKey(parent, subKey, access, &handle) != kSuccess) {
        return {};
    }
    return RegKey(registry, handle);
}

RegKey CreateRegKey(IRegistry& registry, RegHandle parent, std::u16string_view subKey,
                    std::uint32_t access) {
    RegHandle handle = kNoKey;
    if (registry.CreateKey(parent, subKey, access, &handle) != kSuccess) {
        return {};
    }
    return RegKey(registry, handle);
}

}  // namespace platform
