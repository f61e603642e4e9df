/*
 * Puts a layer between code that takes a registry and the registry that does the work. Each
 * override hands its arguments unchanged to the wrapped object and returns that object's status as
 * it is, so the layer adds no checks or caching of its own. Since the calls are virtual, a derived
 * class intercepts just the ones it overrides, and the rest still reach the wrapped registry.
 */
#pragma once
// A registry that passes every call on to another one. A test derives from it and overrides the
// calls it wants to watch, calling the base to pass them on.
#include "platform/registry.h"

class ForwardingRegistry : public platform::IRegistry {
public:
    explicit ForwardingRegistry(platform::IRegistry& inner) : inner_(inner) {}

    platform::Status OpenKey(platform::RegHandle parent, std::u16string_view subKey,
                             std::uint32_t access, platform::RegHandle* result) override {
        return inner_.OpenKey(parent, subKey, access, result);
    }
    platform::Status CreateKey(platform::RegHandle parent, std::u16string_view subKey,
                               std::uint32_t access, platform::RegHandle* result) override {
        return inner_.CreateKey(parent, subKey, access, result);
    }
    platform::Status CloseKey(platform::RegHandle key) override { return inner_.CloseKey(key); }
    // The pointers go through as they came, so the inner registry alone settles what a null buffer
    // means and what size holds on return.
    platform::Status QueryValue(platform::RegHandle key, std::u16string_view name,
                                std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* size) override {
        return inner_.QueryValue(key, name, type, data, size);
    }
    platform::Status SetValue(platform::RegHandle key, std::u16string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t size) override {
        return inner_.SetValue(key, name, type, data, size);
    }
    platform::Status DeleteValue(platform::RegHandle key, std::u16string_view name) override {
        return inner_.DeleteValue(key, name);
    }
    platform::Status DeleteKey(platform::RegHandle parent, std::u16string_view subKey) override {
        return inner_.DeleteKey(parent, subKey);
    }
    platform::Status EnumKey(platform::RegHandle key, std::uint32_t index, char16_t* name,
                             std::uint32_t* nameChars) override {
        return inner_.EnumKey(key, index, name, nameChars);
    }

private:
    // Not owned: the wrapped registry must outlive this object.
    platform::IRegistry& inner_;
};
