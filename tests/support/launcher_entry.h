#pragma once
// Launcher entries as an installer writes them, into the fake registry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/VazezozeData.h"
#include "platform/fake/registry_fake.h"

struct LauncherEntryValues {
    std::u16string name;
    std::u16string prog;
    std::optional<std::uint32_t> activ = std::nullopt;  // not written when absent
    std::u16string files = {};
    std::u16string devs = {};
};

// Writes the values below the launcher key of `root`: Name, Prog and Activ, then the two lists.
inline void PutLauncherEntry(platform::FakeRegistry& registry, platform::RegHandle root,
                             std::u16string_view key, const LauncherEntryValues& values) {
    const std::u16string path = std::u16string(vazezoze::kLauncherKey) + std::u16string(key);
    registry.PutString(root, path, u"Name", values.name);
    registry.PutString(root, path, u"Prog", values.prog);
    if (values.activ) {
        registry.PutDword(root, path, u"Activ", *values.activ);
    }
    registry.PutString(root, path, u"Files", values.files);
    registry.PutString(root, path, u"Devs", values.devs);
}
