#pragma once
// The small registry operations under the configuration store. None of them throws; each reports
// success in its result. A root of kNoKey means HKEY_CURRENT_USER.
//
// The two reads write their default back into the value when the value is missing (or holds the
// placeholder, or an unusable number), so that an entry written by an installer gets complete.
// When the key may not be written (a machine part protected against the user), they read it
// through a read-only handle instead and leave it unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace vazezoze {

// Opens root\path with `access`; when that fails and `create` is set, creates it (non-volatile,
// no class, default security) with the same access. An empty key when both fail.
platform::RegKey OpenOrCreateKey(platform::IRegistry& registry, std::u16string_view path,
                                 platform::RegHandle root, std::uint32_t access, bool create);

// Open or create root\path for writing and store the text as REG_SZ with its terminating zero,
// or the number as a REG_DWORD of four bytes.
bool WriteStringValue(platform::IRegistry& registry, std::u16string_view path,
                      platform::RegHandle root, std::u16string_view valueName,
                      std::u16string_view text);
bool WriteDwordValue(platform::IRegistry& registry, std::u16string_view path,
                     platform::RegHandle root, std::u16string_view valueName, std::uint32_t value);

// A key opened once for the reads of several of its values: with write access where it may be
// written (the reads then complete what is missing), read-only where it may not (a machine part
// protected against the user). Created when it is missing and may be created. Empty when it
// opens neither way.
// What the reads ask for when they may have to complete the value they read.
inline constexpr std::uint32_t kReadAndComplete = platform::regaccess::kRead |
                                                  platform::regaccess::kSetValue |
                                                  platform::regaccess::kCreateSubKey;

struct KeyForReads {
    platform::RegKey key;
    bool writable = false;
    explicit operator bool() const { return static_cast<bool>(key); }
};
KeyForReads OpenKeyForReads(platform::IRegistry& registry, std::u16string_view path,
                            platform::RegHandle root);

// Reads up to four bytes of the value, whatever its type, as a little-endian number (a shorter
// value gives its bytes, zero-extended). A missing value, one longer than four bytes and the
// all-ones number are replaced by 1, written back as REG_DWORD and delivered. False when the key
// cannot be opened (`value` is then left alone) or the default could not be written.
bool ReadDwordValueOrDefault(platform::IRegistry& registry, std::u16string_view valueName,
                             platform::RegHandle root, std::u16string_view path,
                             std::uint32_t& value);

// Reads the value, whatever its type, as UTF-16 text: its whole characters (an odd last byte is
// dropped) without the terminating zeros at the end. A value of 0 bytes is the empty text. When
// the value is missing or its text equals `placeholder`, `defaultText` is written as REG_SZ and
// delivered. A value that exists but cannot be read delivers `defaultText` and stays as it is.
// False when the key cannot be opened (`text` is then left alone) or the default was not written.
bool ReadStringValueOrDefault(platform::IRegistry& registry, std::u16string_view valueName,
                              platform::RegHandle root, std::u16string_view path,
                              std::u16string& text, std::u16string_view placeholder,
                              std::u16string_view defaultText);

// The same two reads through a key opened once: an entry's five values need one open, not five.
bool ReadDwordValueOrDefault(platform::IRegistry& registry, const KeyForReads& key,
                             std::u16string_view valueName, std::uint32_t& value);
bool ReadStringValueOrDefault(platform::IRegistry& registry, const KeyForReads& key,
                              std::u16string_view valueName, std::u16string& text,
                              std::u16string_view placeholder, std::u16string_view defaultText);

// Appends the names of the subkeys of `key`, in enumeration order, that are not in `names` yet
// (exact comparison). Names of more than 254 characters are skipped. False when the enumeration
// broke off before its end.
bool EnumSubkeyNames(platform::IRegistry& registry, platform::RegHandle key,
                     std::vector<std::u16string>& names);

using platform::TextToRegBytes;
// The text of a value's bytes, as ReadStringValueOrDefault takes it.
std::u16string RegBytesToText(const std::uint8_t* data, std::size_t size);

}  // namespace vazezoze
