#include "profile/AppProfile.h"

#include <vector>

using namespace platform;

CAppProfile::CAppProfile(IRegistry& registry, std::u16string_view companyKey,
                         std::u16string_view profileName)
    : registry_(registry),
      rootPath_(u"Software\\" + std::u16string(companyKey) + u"\\" + std::u16string(profileName)) {}

// The root has no trailing backslash, so one is put in here: root "Software\A\B" and section
// "Settings" give "Software\A\B\Settings".
std::u16string CAppProfile::SectionPath(std::u16string_view section) const {
    return rootPath_ + u"\\" + std::u16string(section);
}

// Read rights are requested beside set-value because SectionKeyForRead hands this same key to the
// getters.
RegKey CAppProfile::SectionKey(std::u16string_view section) const {
    return CreateRegKey(registry_, kCurrentUser, SectionPath(section),
                        regaccess::kRead | regaccess::kSetValue);
}

RegKey CAppProfile::SectionKeyForRead(std::u16string_view section) const {
    // Asking for write rights as well creates a missing section on the way. Where an
    // administrator locked a section for the user, that is refused, and the section is read with
    // read rights alone: a locked selection or switch must still count.
    RegKey key = SectionKey(section);
    if (!key) {
        key = OpenRegKey(registry_, kCurrentUser, SectionPath(section), regaccess::kRead);
    }
    return key;
}

CAppProfile::Section CAppProfile::OpenSection(std::u16string_view section) const {
    return Section(registry_, SectionKeyForRead(section));
}

std::uint32_t CAppProfile::GetInt(std::u16string_view section, std::u16string_view name,
                                  std::uint32_t defaultValue) const {
    return OpenSection(section).GetInt(name, defaultValue);
}

bool CAppProfile::WriteInt(std::u16string_view section, std::u16string_view name,
                           std::uint32_t value) {
    return Section(registry_, SectionKey(section)).WriteInt(name, value);
}

std::u16string CAppProfile::GetString(std::u16string_view section, std::u16string_view name,
                                      std::u16string_view defaultValue) const {
    return OpenSection(section).GetString(name, defaultValue);
}

bool CAppProfile::WriteString(std::u16string_view section, std::u16string_view name,
                              std::u16string_view value) {
    return Section(registry_, SectionKey(section)).WriteString(name, value);
}

std::uint32_t CAppProfile::Section::GetInt(std::u16string_view name,
                                           std::uint32_t defaultValue) const {
    if (!key_) {
        return defaultValue;
    }
    std::uint8_t data[4] = {};
    std::uint32_t size = sizeof data;
    std::uint32_t type = 0;
    if (registry_.QueryValue(key_.Get(), name, &type, data, &size) != kSuccess ||
        type != regtype::kDword || size != sizeof data) {
        return defaultValue;
    }
    return static_cast<std::uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                                      (static_cast<std::uint32_t>(data[3]) << 24));
}

bool CAppProfile::Section::WriteInt(std::u16string_view name, std::uint32_t value) {
    if (!key_) {
        return false;
    }
    const auto data = DwordToRegBytes(value);
    return registry_.SetValue(key_.Get(), name, regtype::kDword, data.data(), data.size()) ==
           kSuccess;
}

std::u16string CAppProfile::Section::GetString(std::u16string_view name,
                                               std::u16string_view defaultValue) const {
    if (!key_) {
        return std::u16string(defaultValue);
    }
    // A profile's texts are short: one query into a buffer of this size reads nearly all of them
    // (every query is a trip to the registry, and a start reads dozens). A longer value is asked
    // for again with the size it reported, again while it grows.
    constexpr std::uint32_t kFirstBytes = 256;
    std::vector<std::uint8_t> data(kFirstBytes, 0);
    std::uint32_t type = 0;
    std::uint32_t size = kFirstBytes - 2;  // room for a terminator the value may lack
    Status status = registry_.QueryValue(key_.Get(), name, &type, data.data(), &size);
    for (int attempt = 0; attempt < 4 && status == kMoreData; ++attempt) {
        data.assign(size + 2, 0);
        size = static_cast<std::uint32_t>(data.size());
        status = registry_.QueryValue(key_.Get(), name, &type, data.data(), &size);
    }
    if (status != kSuccess || (type != regtype::kSz && type != regtype::kExpandSz)) {
        return std::u16string(defaultValue);
    }
    std::u16string text;
    for (std::uint32_t i = 0; i + 1 < size; i += 2) {
        auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == u'\0') {
            break;
        }
        text.push_back(c);
    }
    return text;
}

bool CAppProfile::Section::WriteString(std::u16string_view name, std::u16string_view value) {
    if (!key_) {
        return false;
    }
    const std::vector<std::uint8_t> data = TextToRegBytes(value);
    return registry_.SetValue(key_.Get(), name, regtype::kSz, data.data(),
                              static_cast<std::uint32_t>(data.size())) == kSuccess;
}
