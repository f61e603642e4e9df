/*
 * Lays out texts and numbers as little-endian registry bytes by shifting, whatever the machine's
 * byte order, and turns the port's open and create calls into self-closing keys.
 */
#include "platform/registry.h"

namespace platform {

std::vector<std::uint8_t> TextToRegBytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        // Low byte first: 0x20AC is stored as AC 20.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    // Even an empty text yields these two bytes.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

std::array<std::uint8_t, 4> DwordToRegBytes(std::uint32_t value) {
    // 0x12345678 becomes 78 56 34 12.
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

RegKey OpenRegKey(IRegistry& registry, RegHandle parent, std::u16string_view subKey,
                  std::uint32_t access) {
    RegHandle handle = kNoKey;
    // The status is dropped here; callers can only test the returned key.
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
    // The key keeps a pointer to `registry`, which must outlive it.
    return RegKey(registry, handle);
}

}  // namespace platform
