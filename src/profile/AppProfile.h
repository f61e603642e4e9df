#pragma once
// The application profile: per-user settings below HKEY_CURRENT_USER\Software\<company>\<profile>,
// one subkey per section. Integers are REG_DWORD, texts REG_SZ. Reading a missing (or unreadable)
// value gives the caller's default; reading or writing creates the section key when it is
// missing; failed writes answer false. A section the user may read but not write is still read.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/registry.h"

class CAppProfile {
public:
    CAppProfile(platform::IRegistry& registry, std::u16string_view companyKey,
                std::u16string_view profileName);

    // The profile's key below HKEY_CURRENT_USER, for example
    // "Software\<company>\<product>\2.0".
    const std::u16string& RootPath() const { return rootPath_; }

    // One section, opened once for a run of reads and writes of its values: every key opened is
    // a trip to the registry, and a start reads and fills dozens of values of one section. It is
    // opened as a read of the profile opens it (created when missing, with read rights alone
    // where the user may not write it); when it could not be opened at all, it reads the
    // defaults and refuses every write. It reads and writes as the profile does.
    class Section {
    public:
        std::uint32_t GetInt(std::u16string_view name, std::uint32_t defaultValue) const;
        bool WriteInt(std::u16string_view name, std::uint32_t value);
        std::u16string GetString(std::u16string_view name,
                                 std::u16string_view defaultValue = {}) const;
        bool WriteString(std::u16string_view name, std::u16string_view value);

    private:
        friend class CAppProfile;
        Section(platform::IRegistry& registry, platform::RegKey key)
            : registry_(registry), key_(std::move(key)) {}

        platform::IRegistry& registry_;
        platform::RegKey key_;
    };
    Section OpenSection(std::u16string_view section) const;

    // A REG_DWORD of four bytes; anything else counts as missing.
    std::uint32_t GetInt(std::u16string_view section, std::u16string_view name,
                         std::uint32_t defaultValue) const;
    bool WriteInt(std::u16string_view section, std::u16string_view name, std::uint32_t value);

    // A REG_SZ or REG_EXPAND_SZ up to its first zero character (an odd last byte is dropped);
    // anything else counts as missing.
    std::u16string GetString(std::u16string_view section, std::u16string_view name,
                             std::u16string_view defaultValue = {}) const;
    bool WriteString(std::u16string_view section, std::u16string_view name,
                     std::u16string_view value);

    platform::IRegistry& Registry() const { return registry_; }

private:
    std::u16string SectionPath(std::u16string_view section) const;
    // The section with read and set-value rights, created when it is missing.
    platform::RegKey SectionKey(std::u16string_view section) const;
    // SectionKey, or the section with read rights alone where writing it is not allowed.
    platform::RegKey SectionKeyForRead(std::u16string_view section) const;

    platform::IRegistry& registry_;
    std::u16string rootPath_;
};
