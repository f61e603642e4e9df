#pragma once
// The notification area in memory. Like the shell, it refuses a second icon with the same
// identifier and the deletion of an icon that is not there.
#include <map>

#include "platform/tray.h"

namespace platform {

class FakeTrayIcons final : public ITrayIcons {
public:
    bool Add(const TrayIconData& icon) override {
        ++adds;
        return icons.emplace(icon.id, icon).second;
    }
    bool Delete(std::uint32_t id) override {
        ++deletes;
        return icons.erase(id) == 1;
    }

    std::map<std::uint32_t, TrayIconData> icons;
    int adds = 0;
    int deletes = 0;
};

}  // namespace platform
