#pragma once
// The registry port. It speaks in the registry's own terms (value types, byte counts, raw data,
// status codes) so that the logic above it can reproduce every rule of reading and writing
// values exactly, whatever an installer or a user stored.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/port_handle.h"
#include "platform/status.h"

namespace platform {

// An open key. 0 is no key; the two predefined roots are always open.
using RegHandle = std::uintptr_t;
inline constexpr RegHandle kNoKey = 0;
inline constexpr RegHandle kCurrentUser = 1;   // HKEY_CURRENT_USER
inline constexpr RegHandle kLocalMachine = 2;  // HKEY_LOCAL_MACHINE

namespace regtype {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kSz = 1;
inline constexpr std::uint32_t kExpandSz = 2;
inline constexpr std::uint32_t kBinary = 3;
inline constexpr std::uint32_t kDword = 4;
inline constexpr std::uint32_t kMultiSz = 7;
inline constexpr std::uint32_t kQword = 11;
}  // namespace regtype

namespace regaccess {
inline constexpr std::uint32_t kQueryValue = 0x0001;
inline constexpr std::uint32_t kSetValue = 0x0002;
inline constexpr std::uint32_t kCreateSubKey = 0x0004;
inline constexpr std::uint32_t kEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kNotify = 0x0010;
inline constexpr std::uint32_t kDelete = 0x00010000;
inline constexpr std::uint32_t kRead = 0x00020019;
inline constexpr std::uint32_t kWrite = 0x00020006;
inline constexpr std::uint32_t kAllAccess = 0x000F003F;
}  // namespace regaccess

class IRegistry {
public:
    virtual ~IRegistry() = default;

    // RegOpenKeyExW. An empty subkey opens the parent again.
    virtual Status OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                           RegHandle* result) = 0;
    // RegCreateKeyExW: opens the key, creating it and any missing keys on the way.
    virtual Status CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                             RegHandle* result) = 0;
    // RegCloseKey. Closing a predefined root does nothing.
    virtual Status CloseKey(RegHandle key) = 0;
    // RegQueryValueExW. `type` and `data` may be null; `size` is in bytes, in and out. With a
    // null `data` it asks for the size; a buffer too small gives kMoreData and the needed size.
    // Data is returned as stored: no terminator is added.
    virtual Status QueryValue(RegHandle key, std::u16string_view name, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* size) = 0;
    // RegSetValueExW: stores `size` bytes with the given type. Like the system, pass texts
    // counted with their terminator: an unterminated text that a zero follows in memory may be
    // stored with it. A query may likewise write a terminator past a text into a larger buffer.
    virtual Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size) = 0;
    // RegDeleteValueW.
    virtual Status DeleteValue(RegHandle key, std::u16string_view name) = 0;
    // RegDeleteKeyW: not recursive; a key that has subkeys of its own stays (kAccessDenied).
    virtual Status DeleteKey(RegHandle parent, std::u16string_view subKey) = 0;
    // RegEnumKeyExW. `nameChars` is the buffer's capacity in characters, terminator included;
    // on success it is set to the name's length without the terminator. A name that does not
    // fit gives kMoreData; past the last subkey, kNoMoreItems.
    virtual Status EnumKey(RegHandle key, std::uint32_t index, char16_t* name,
                           std::uint32_t* nameChars) = 0;
};

// Owns an open key and closes it.
struct RegKeyTraits : PortHandleTraits<IRegistry, RegHandle, kNoKey> {
    static void Close(IRegistry& registry, RegHandle key) { registry.CloseKey(key); }
};
using RegKey = PortHandle<RegKeyTraits>;

// The bytes of a REG_SZ value: the UTF-16 text in little-endian order and its terminator.
std::vector<std::uint8_t> TextToRegBytes(std::u16string_view text);
// The four bytes of a REG_DWORD value, little-endian.
std::array<std::uint8_t, 4> DwordToRegBytes(std::uint32_t value);

// Opens or creates a key and hands it to an owner; an empty RegKey when that failed.
RegKey OpenRegKey(IRegistry& registry, RegHandle parent, std::u16string_view subKey,
                  std::uint32_t access);
RegKey CreateRegKey(IRegistry& registry, RegHandle parent, std::u16string_view subKey,
                    std::uint32_t access);

}  // namespace platform
