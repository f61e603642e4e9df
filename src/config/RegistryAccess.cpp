#include "config/RegistryAccess.h"

#include <algorithm>
#include <utility>

using namespace platform;

namespace vazezoze {
namespace {

// Room for a subkey name in the enumeration, terminating zero included.
constexpr std::uint32_t kNameBufferChars = 255;

// A value read at its size may have grown before the data is fetched; ask again a few times.
constexpr int kReadAttempts = 4;

RegHandle RootOrCurrentUser(RegHandle root) {
    return root == kNoKey ? kCurrentUser : root;
}

Status SetText(IRegistry& registry, RegHandle key, std::u16string_view name,
               std::u16string_view text) {
    std::vector<std::uint8_t> data = TextToRegBytes(text);
    return registry.SetValue(key, name, regtype::kSz, data.data(),
                             static_cast<std::uint32_t>(data.size()));
}

Status SetDword(IRegistry& registry, RegHandle key, std::u16string_view name, std::uint32_t value) {
    const auto data = DwordToRegBytes(value);
    return registry.SetValue(key, name, regtype::kDword, data.data(), data.size());
}

enum class TextRead { kRead, kMissing, kUnreadable };

TextRead ReadText(IRegistry& registry, RegHandle key, std::u16string_view name,
                  std::u16string& text) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    Status status = registry.QueryValue(key, name, &type, nullptr, &size);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        if (status == kFileNotFound) {
            return TextRead::kMissing;
        }
        if (status != kSuccess) {
            return TextRead::kUnreadable;
        }
        if (size == 0) {
            text.clear();
            return TextRead::kRead;
        }
        std::vector<std::uint8_t> data(size);
        std::uint32_t fetched = size;
        status = registry.QueryValue(key, name, &type, data.data(), &fetched);
        if (status == kSuccess) {
            // Only the bytes the query reports: a larger buffer may hold an added terminator.
            text = RegBytesToText(data.data(), std::min(fetched, size));
            return TextRead::kRead;
        }
        if (status == kMoreData) {
            size = fetched;  // grown since its size was asked; try again at the new size
            status = kSuccess;
        }
    }
    return TextRead::kUnreadable;
}

}  // namespace

std::u16string RegBytesToText(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    // The terminator and any zeros padding the value are not part of the text. A text stored
    // without terminator keeps all of its characters.
    while (!text.empty() && text.back() == u'\0') {
        text.pop_back();
    }
    return text;
}

RegKey OpenOrCreateKey(IRegistry& registry, std::u16string_view path, RegHandle root,
                       std::uint32_t access, bool create) {
    root = RootOrCurrentUser(root);
    RegKey key = OpenRegKey(registry, root, path, access);
    if (!key && create) {
        key = CreateRegKey(registry, root, path, access);
    }
    return key;
}

bool WriteStringValue(IRegistry& registry, std::u16string_view path, RegHandle root,
                      std::u16string_view valueName, std::u16string_view text) {
    RegKey key = OpenOrCreateKey(registry, path, root, regaccess::kWrite, true);
    return key && SetText(registry, key.Get(), valueName, text) == kSuccess;
}

bool WriteDwordValue(IRegistry& registry, std::u16string_view path, RegHandle root,
                     std::u16string_view valueName, std::uint32_t value) {
    RegKey key = OpenOrCreateKey(registry, path, root, regaccess::kWrite, true);
    return key && SetDword(registry, key.Get(), valueName, value) == kSuccess;
}

KeyForReads OpenKeyForReads(IRegistry& registry, std::u16string_view path, RegHandle root) {
    KeyForReads result;
    result.key = OpenOrCreateKey(registry, path, root, kReadAndComplete, true);
    result.writable = static_cast<bool>(result.key);
    if (!result.key) {
        // Where it may not be written, the values are still read, so that entries of a machine
        // part protected against the user are seen.
        result.key = OpenOrCreateKey(registry, path, root, regaccess::kRead, false);
    }
    return result;
}

bool ReadDwordValueOrDefault(IRegistry& registry, std::u16string_view valueName, RegHandle root,
                             std::u16string_view path, std::uint32_t& value) {
    return ReadDwordValueOrDefault(registry, OpenKeyForReads(registry, path, root), valueName,
                                   value);
}

bool ReadStringValueOrDefault(IRegistry& registry, std::u16string_view valueName, RegHandle root,
                              std::u16string_view path, std::u16string& text,
                              std::u16string_view placeholder, std::u16string_view defaultText) {
    return ReadStringValueOrDefault(registry, OpenKeyForReads(registry, path, root), valueName,
                                    text, placeholder, defaultText);
}

bool ReadDwordValueOrDefault(IRegistry& registry, const KeyForReads& key,
                             std::u16string_view valueName, std::uint32_t& value) {
    if (!key) {
        return false;
    }
    std::uint8_t data[4] = {};
    std::uint32_t size = sizeof data;
    std::uint32_t type = 0;
    if (registry.QueryValue(key.key.Get(), valueName, &type, data, &size) == kSuccess &&
        size <= sizeof data) {
        std::uint32_t number = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        }
        if (number != 0xFFFFFFFFu) {
            value = number;
            return true;
        }
    }
    value = 1;
    return key.writable && SetDword(registry, key.key.Get(), valueName, 1) == kSuccess;
}

bool ReadStringValueOrDefault(IRegistry& registry, const KeyForReads& key,
                              std::u16string_view valueName, std::u16string& text,
                              std::u16string_view placeholder, std::u16string_view defaultText) {
    if (!key) {
        return false;
    }
    std::u16string read;
    TextRead result = ReadText(registry, key.key.Get(), valueName, read);
    if (result == TextRead::kRead && read != placeholder) {
        text = std::move(read);
        return true;
    }
    text = std::u16string(defaultText);
    if (result == TextRead::kUnreadable) {
        return false;  // a value we could not read is never overwritten
    }
    return key.writable && SetText(registry, key.key.Get(), valueName, defaultText) == kSuccess;
}

bool EnumSubkeyNames(IRegistry& registry, RegHandle key, std::vector<std::u16string>& names) {
    for (std::uint32_t index = 0;; ++index) {
        char16_t buffer[kNameBufferChars];
        std::uint32_t length = kNameBufferChars;
        Status status = registry.EnumKey(key, index, buffer, &length);
        if (status == kNoMoreItems) {
            return true;
        }
        if (status == kMoreData) {
            continue;  // longer than any name we keep
        }
        if (status != kSuccess) {
            return false;  // the key is gone or may not be enumerated: nothing more to fetch
        }
        std::u16string name(buffer, std::min(length, kNameBufferChars - 1));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
}

}  // namespace vazezoze
